#include "platform/collation.h"

#include "support/tricky_lines.h"

#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include <string>
#include <vector>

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

// Lines are read only as far as they differ; what decides their order may lie far along them,
// beyond any first part read, and an early difference of case or width counts only when nothing
// later differs in its letters.
TEST_F(CollationTest, OrdersByTheWholeText) {
    std::string common;
    for (int i = 0; i < 40; ++i) {
        common += "\x88\x9f";
    }
    constexpr struct {
        const char* what;
        const char* beforeHead;
        const char* afterHead;
        const char* beforeTail;
        const char* afterTail;
    } kCases[] = {
        {"a letter far along", "\x82\xa0,", "\x82\xa0,", "a", "b"},
        {"a later letter over an earlier case", "A,", "a,", "a", "b"},
        {"a later letter over an earlier width", "\x82\x60,", "A,", "1", "2"},  // Ａ, A
        {"a later kana over an earlier kana kind", "\x83\x41,", "\x82\xa0,", "\x82\xa0",
         "\x82\xa2"},  // ア, あ then あ, い
        {"case far along", "\x82\xa0,", "\x82\xa0,", "a", "A"},
        {"a shorter text far along", "\x82\xa0,", "\x82\xa0,", "", "\x82\xa0"},
        {"an invalid byte far along", "\x82\xa0,", "\x82\xa0,", "\x82\xa0", "\x80"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string before = c.beforeHead + common + c.beforeTail;
        const std::string after = c.afterHead + common + c.afterTail;
        EXPECT_LT(AnsiCompareStr(before, after), 0);
        EXPECT_GT(AnsiCompareStr(after, before), 0);
    }
}

// One pivot serves many comparisons in a row, whatever the one before it read.
TEST_F(CollationTest, PivotComparesAsAnsiCompareStr) {
    const std::vector<std::string> texts = test::TrickyLines();
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        CollationPivot pivot(text);
        for (const std::string& other : texts) {
            EXPECT_EQ(pivot.Compare(other), AnsiCompareStr(other, text))
                << testing::PrintToString(other);
        }
    }
}

}  // namespace
}  // namespace kanadex
