#include "platform/collation.h"

#include "platform/code_page.h"
#include "support/tricky_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace kanadex {
namespace {

class CollationTest : public testing::Test {
protected:
    // The collator follows the user's sorting locale, read when a thread first compares.
    static void SetUpTestSuite() {
        ::unsetenv("LC_ALL");
        ::setenv("LC_COLLATE", "ja_JP.UTF-8", 1);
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

// Sorting once-decoded texts gives the order of AnsiCompareStr in whatever order the texts come,
// and texts of identical bytes keep theirs: the views themselves are compared, not their bytes.
TEST_F(CollationTest, SortGivesTheOrderOfAnsiCompareStr) {
    std::vector<std::string> texts = test::TrickyLines();
    const std::size_t distinct = texts.size();
    for (std::size_t i = 0; i < distinct; i += 3) {
        texts.push_back(texts[i]);
    }
    std::vector<std::string_view> given(texts.begin(), texts.end());
    for (const char* order : {"as given", "reversed", "rotated"}) {
        SCOPED_TRACE(order);
        if (std::string_view(order) == "reversed") {
            std::reverse(given.begin(), given.end());
        } else if (std::string_view(order) == "rotated") {
            std::rotate(given.begin(), given.begin() + 7, given.end());
        }
        std::vector<std::string_view> expected = given;
        std::stable_sort(
            expected.begin(), expected.end(),
            [](std::string_view a, std::string_view b) { return AnsiCompareStr(a, b) < 0; });
        std::vector<std::string_view> sorted = given;
        const std::vector<std::u16string> decoded = SortInCollationOrder(sorted);
        ASSERT_EQ(sorted.size(), expected.size());
        ASSERT_EQ(decoded.size(), sorted.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            EXPECT_EQ(sorted[i].data(), expected[i].data())
                << i << ": " << testing::PrintToString(sorted[i]) << " "
                << testing::PrintToString(expected[i]);
            EXPECT_EQ(decoded[i], Cp932ToUtf16(sorted[i])) << i;
        }
    }
}

TEST(CollationLocale, ComesFromTheSortingSettingNotTheMessageLanguage) {
    const struct {
        const char* lcAll;
        const char* lcCollate;
        const char* lang;
        const char* locale;
    } cases[] = {
        {nullptr, "ja_JP.UTF-8", "C.UTF-8", "ja_JP"},
        {nullptr, nullptr, "ja_JP.UTF-8", "ja_JP"},
        {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", ""},
        {"", "", "ja_JP.eucJP", "ja_JP"},
        {nullptr, "de_DE@euro", "ja_JP.UTF-8", "de_DE"},
        {nullptr, "POSIX", "ja_JP.UTF-8", ""},
        {nullptr, "C.UTF-8", nullptr, ""},
        {nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "ja", "ja"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CollationLocale(c.lcAll, c.lcCollate, c.lang), c.locale)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCollate ? c.lcCollate : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

// 亜 comes before 一 in the Japanese order (JIS), after it in the root order (code points). A
// thread opens its collator from the environment as it is when the thread first compares.
TEST(CollationLocale, ANewCollatorSortsAsTheEnvironmentSays) {
    const struct {
        const char* lcCollate;
        const char* lcMessages;
        const char* lang;
        bool japanese;
    } cases[] = {
        {"ja_JP.UTF-8", nullptr, "C.UTF-8", true},
        {nullptr, "ja_JP.UTF-8", "C.UTF-8", false},
        {"ja_JP.NotGenerated", nullptr, nullptr, true},
    };
    // The environment as it was, for the tests that run after this one in the same process.
    std::vector<std::pair<std::string, std::optional<std::string>>> before;
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        before.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lcCollate ? c.lcCollate : "messages only");
        ::unsetenv("LC_ALL");
        for (const auto& [name, value] :
             {std::pair{"LC_COLLATE", c.lcCollate}, std::pair{"LC_MESSAGES", c.lcMessages},
              std::pair{"LANG", c.lang}}) {
            if (value != nullptr) {
                ::setenv(name, value, 1);
            } else {
                ::unsetenv(name);
            }
        }
        int order = 0;
        std::thread([&order] { order = AnsiCompareStr("\x88\x9f", "\x88\xea"); }).join();
        EXPECT_EQ(order < 0, c.japanese);
    }
    for (const auto& [name, value] : before) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
}

}  // namespace
}  // namespace kanadex
