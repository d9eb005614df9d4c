#include "platform/collation.h"

#include "platform/code_page.h"
#include "support/tricky_lines.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>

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

// The head of a line is its key and comma. Heads decide where their letters differ within both,
// and leave the rest to the whole lines.
TEST_F(CollationTest, HeadsDecideWhereTheirLettersDiffer) {
    const struct {
        const char* what;
        const char* head;
        const char* pivot;
        int order;
    } kCases[] = {
        {"a key before", "\x82\xa0,", "\x82\xa9,x", -1},           // あ, か
        {"a key after", "\x82\xb3,", "\x82\xa9,x", 1},             // さ, か
        {"a key that begins the other", "1,", "10,x", -1},
        {"a key the other begins", "\x82\xa9\x82\xab,", "\x82\xa9,x", 1},  // かき, か
        {"the same key", "\x82\xa9,", "\x82\xa9,x", 0},
        {"kana kinds", "\x83\x4a,", "\x82\xa9,x", 0},                // カ, か
        {"widths", "\xb6,", "\x82\xa9,x", 0},                        // ｶ, か
        {"voicing", "\x82\xaa,", "\x82\xa9,x", 0},                  // が, か
        {"a control code", "\x82\xa9\x01,", "\x82\xa9,x", 0},
        {"a full-width comma ending the key", "\x82\xa9\x81\x43,", "\x82\xa9,x", 0},  // か，
        {"a full-width comma within the key", "\x82\xa9,", "\x82\xa9\x81\x43\x82\xab,x", 0},
        {"a pivot without a comma", "\x82\xa0,", "\x82\xa9", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        CollationPivot pivot(c.pivot);
        EXPECT_EQ(pivot.CompareHead(c.head), c.order);
    }
}

// Whatever follows two heads, every order they decide is the order of the whole lines.
TEST_F(CollationTest, HeadOrderIsTheWholeLinesOrder) {
    const std::vector<std::string> lines = test::TrickyKeyedLines();
    for (const std::string& line : lines) {
        SCOPED_TRACE(testing::PrintToString(line));
        CollationPivot pivot(line);
        for (const std::string& other : lines) {
            const std::size_t comma = other.find(',');
            if (comma == std::string::npos) {
                continue;
            }
            const int order = pivot.CompareHead(std::string_view(other).substr(0, comma + 1));
            if (order != 0) {
                EXPECT_EQ(order, Sign(AnsiCompareStr(other, line)))
                    << testing::PrintToString(other);
            }
        }
    }
}

// What the order of heads rests on, for the collation of every locale ICU ships: no contraction
// and no character read after another reaches past a comma, so a line's letters begin with its
// head's; and U+FFFF weighs more at the first level than any character of CP932.
TEST(CollationHeads, EveryShippedCollationKeepsACommaApart) {
    std::vector<std::string> codes;
    for (int code = 0; code < 0x10000; ++code) {
        std::string bytes;
        if (code > 0xFF) {
            bytes += static_cast<char>(code >> 8);
        }
        bytes += static_cast<char>(code & 0xFF);
        if (code < 0x100 || IsCp932LeadByte(bytes[0])) {
            codes.push_back(bytes);
        }
    }
    const char16_t highest = u'\uFFFF';
    for (int32_t i = 0; i < ucol_countAvailable(); ++i) {
        const char* locale = ucol_getAvailable(i);
        SCOPED_TRACE(locale);
        UErrorCode error = U_ZERO_ERROR;
        UCollator* collator = ucol_open(locale, &error);
        ASSERT_TRUE(U_SUCCESS(error)) << u_errorName(error);
        USet* contractions = uset_openEmpty();
        ucol_getContractionsAndExpansions(collator, contractions, nullptr, true, &error);
        ASSERT_TRUE(U_SUCCESS(error)) << u_errorName(error);
        for (int32_t item = 0; item < uset_getItemCount(contractions); ++item) {
            UChar32 first;
            UChar32 last;
            std::u16string text(64, u'\0');
            const int32_t length = uset_getItem(contractions, item, &first, &last,
                                                reinterpret_cast<UChar*>(text.data()),
                                                static_cast<int32_t>(text.size()), &error);
            ASSERT_TRUE(U_SUCCESS(error)) << u_errorName(error);
            text.resize(static_cast<std::size_t>(length));
            EXPECT_EQ(text.find(u','), std::u16string::npos);
        }
        uset_close(contractions);
        ucol_setStrength(collator, UCOL_PRIMARY);
        std::vector<std::string> notBelow;
        for (const std::string& code : codes) {
            const std::u16string character = Cp932ToUtf16(code);
            if (ucol_strcoll(collator, reinterpret_cast<const UChar*>(character.data()),
                             static_cast<int32_t>(character.size()),
                             reinterpret_cast<const UChar*>(&highest), 1) != UCOL_LESS) {
                notBelow.push_back(code);
            }
        }
        EXPECT_EQ(notBelow, std::vector<std::string>());
        ucol_close(collator);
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
