#include "platform/collation.h"

#include <gtest/gtest.h>

#include <unicode/uloc.h>

namespace kanadex {
namespace {

class CollationTest : public testing::Test {
protected:
    // The collator follows the user's locale, opened at its first use in the process.
    static void SetUpTestSuite() {
        UErrorCode error = U_ZERO_ERROR;
        uloc_setDefault("ja_JP", &error);
        ASSERT_TRUE(U_SUCCESS(error));
    }
};

int Sign(int value) { return (value > 0) - (value < 0); }

TEST_F(CollationTest, OrdersAsAJapaneseReaderExpects) {
    // Each first text sorts before the second; texts are CP932.
    constexpr struct {
        const char* what;
        const char* before;
        const char* after;
    } kCases[] = {
        {"kana order", "\x82\xa0", "\x82\xa2"},                   // あ, い
        {"voiced after plain", "\x82\xa9", "\x82\xaa"},           // か, が
        {"row order", "\x82\xa8\x82\xa9", "\x82\xa9"},            // おか, か
        {"hiragana before katakana", "\x82\xa0", "\x83\x41"},     // あ, ア
        {"katakana full before half width", "\x83\x41", "\xb1"},  // ア, ｱ
        {"small letter before capital", "a", "A"},
        {"half before full width", "A", "\x82\x60"},  // A, Ａ
        {"digits before kana", "9", "\x82\xa0"},      // 9, あ
        {"digits one by one", "10", "2"},
        {"shorter first", "\x82\xa0", "\x82\xa0\x82\xa0"},  // あ, ああ
        {"kanji in JIS order", "\x88\x9f", "\x88\xa0"},     // 亜, 唖
        {"name before its comma", ",", "\x82\xa0"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(AnsiCompareStr(c.before, c.after), 0);
        EXPECT_GT(AnsiCompareStr(c.after, c.before), 0);
    }
}

TEST_F(CollationTest, EqualOnlyForIdenticalBytes) {
    EXPECT_EQ(AnsiCompareStr("", ""), 0);
    EXPECT_EQ(AnsiCompareStr("\x82\xa0,x", "\x82\xa0,x"), 0);
    // NEC row 13 and its JIS twin are one character; the bytes still tell them apart, both ways.
    const int necFirst = AnsiCompareStr("\x87\x90", "\x81\xe0");
    EXPECT_NE(necFirst, 0);
    EXPECT_EQ(Sign(AnsiCompareStr("\x81\xe0", "\x87\x90")), -Sign(necFirst));
    // Invalid bytes all decode to U+FFFD.
    EXPECT_NE(AnsiCompareStr("\x80", "\xa0"), 0);
}

}  // namespace
}  // namespace kanadex
