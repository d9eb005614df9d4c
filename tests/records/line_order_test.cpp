#include "records/line_order.h"

#include "platform/collation.h"

#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace kanadex {
namespace {

class LineOrderTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        UErrorCode error = U_ZERO_ERROR;
        uloc_setDefault("ja_JP", &error);
        ASSERT_TRUE(U_SUCCESS(error));
    }
};

// CP932: あ 82 A0, い 82 A2, か 82 A9.
const char kHeader[] = "0,,Tel,Fax,,,";
const char kA[] = "\x82\xa0,\x82\xa0\x82\xa0,,,,,";
const char kI[] = "\x82\xa2,\x82\xa2,,,,,";
const char kKa[] = "\x82\xa9,\x82\xa9,,,,,";

TEST_F(LineOrderTest, NewLineGoesBeforeTheFirstLineThatSortsAfterIt) {
    const struct {
        const char* what;
        LineList lines;
        const char* newLine;
        std::size_t position;
    } kCases[] = {
        {"empty file", {}, kA, 0},
        {"in order", {kHeader, kA, kKa}, kI, 2},
        {"after every line", {kHeader, kA, kI}, kKa, 3},
        {"after lines equal to it", {kA, kI, kI, kKa}, kI, 3},
        {"file out of order", {kKa, kA, kI}, kI, 0},
        {"header after the records", {kKa, kHeader}, kA, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InsertPosition(c.lines, c.newLine), c.position);
    }
}

// Lines whose order hangs on more than their first characters: kana kinds and widths, marks
// that read the character before them, the NEC and IBM codes of one character, bytes no table
// holds, long common beginnings, lines that begin other lines, and header lines.
LineList TrickyLines() {
    const std::string prefix = "\x82\xb3,\x8d\xb2\x93\xa1 \x89\xd4\x8e\x71,03-1234-5678,,,,";
    std::string longPrefix = "\x82\xa0,";
    for (int i = 0; i < 40; ++i) {
        longPrefix += "\x88\x9f";  // 亜
    }
    return {
        "",
        "0,kana,\x93\x64\x98\x62,FAX,,,",  // 電話
        "0,\x89\xc6\x91\xb0",              // 家族
        "0", prefix, prefix + "x",
        "\x82\xb3,\x8d\xb2\x93\xa1",  // さ,佐藤
        "\x82\xb3,\x8d\xb2\x93\xa1 1,03-0000-1,,,,", "\x82\xb3,\x8d\xb2\x93\xa1 10,03-0000-10,,,,",
        "\x82\xb3,\x8d\xb2\x93\xa1 2,03-0000-2,,,,",
        "\x82\xa0,a",        // あ
        "\x83\x41,a",        // ア
        "\xb1,a",            // ｱ
        "\x83\x4b",          // ガ
        "\xb6\xde",          // ｶﾞ
        "\x83\x4a\x81\x4a",  // カ゛
        "\x83\x4a\x81\x5b",  // カー
        "\x83\x4a\x83\x41",  // カア
        "\x82\xa9\x81\x54",  // かゝ
        "\x82\xa9\x82\xa9",  // かか
        // ≒ as NEC and JIS, 纊 and ⅰ as NEC-selected and IBM, Ⅰ as NEC and IBM.
        "\x87\x90", "\x81\xe0", "\xed\x40", "\xfa\x5c", "\xee\xef", "\xfa\x40", "\x87\x54",
        "\xfa\x4a", "\x80", "\xa0", "\x82", "\x82 a", "\x85\x40", "\xfd\xfe\xff",
        "\x88\x9f\x80\x88\x9f", "\x88\x9f\x85\x40\x88\x9f", longPrefix, longPrefix + "a",
        longPrefix + "b", longPrefix + "A",
        longPrefix + "\x82\x60",  // Ａ
        longPrefix + "\x80", "abc", "ABC", "ab", std::string("a\0b", 3), "a", "\x95\x5c",
        "\\",  // 表 has 0x5C as its second byte
    };
}

std::size_t PairwiseWalk(const LineList& lines, std::string_view newLine) {
    const auto after = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return AnsiCompareStr(line, newLine) > 0;
    });
    return static_cast<std::size_t>(after - lines.begin());
}

// Every comparison of the walk, each alone and many in a row, in and out of order, agrees with
// AnsiCompareStr.
TEST_F(LineOrderTest, WalkAgreesWithComparingEachPair) {
    const LineList lines = TrickyLines();
    LineList sorted = lines;
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return AnsiCompareStr(a, b) < 0;
    });
    for (const std::string& newLine : lines) {
        SCOPED_TRACE(testing::PrintToString(newLine));
        EXPECT_EQ(InsertPosition(lines, newLine), PairwiseWalk(lines, newLine));
        EXPECT_EQ(InsertPosition(sorted, newLine), PairwiseWalk(sorted, newLine));
        for (const std::string& line : lines) {
            const LineList one = {line};
            EXPECT_EQ(InsertPosition(one, newLine), PairwiseWalk(one, newLine))
                << testing::PrintToString(line);
        }
    }
}

}  // namespace
}  // namespace kanadex
