#include "records/line_order.h"

#include "corpus.h"
#include "platform/collation.h"
#include "records/data_file.h"
#include "support/tricky_lines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kanadex {
namespace {

class LineOrderTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ::unsetenv("LC_ALL");
        ::setenv("LC_COLLATE", "ja_JP.UTF-8", 1);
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

std::size_t PairwiseWalk(const LineList& lines, std::string_view newLine) {
    const auto after = std::find_if(lines.begin(), lines.end(), [&](std::string_view line) {
        return AnsiCompareStr(line, newLine) > 0;
    });
    return static_cast<std::size_t>(after - lines.begin());
}

// Every comparison of the walk, each alone and many in a row, in and out of order, agrees with
// AnsiCompareStr.
TEST_F(LineOrderTest, WalkAgreesWithComparingEachPair) {
    const std::vector<std::string> tricky = test::TrickyLines();
    std::vector<std::string> inOrder = tricky;
    std::stable_sort(inOrder.begin(), inOrder.end(), [](const std::string& a, const std::string& b) {
        return AnsiCompareStr(a, b) < 0;
    });
    LineList lines;
    LineList sorted;
    for (std::size_t i = 0; i < tricky.size(); ++i) {
        lines.push_back(tricky[i]);
        sorted.push_back(inOrder[i]);
    }
    for (const std::string_view newLine : lines) {
        SCOPED_TRACE(testing::PrintToString(newLine));
        EXPECT_EQ(InsertPosition(lines, newLine), PairwiseWalk(lines, newLine));
        EXPECT_EQ(InsertPosition(sorted, newLine), PairwiseWalk(sorted, newLine));
        for (const std::string_view line : lines) {
            const LineList one = {line};
            EXPECT_EQ(InsertPosition(one, newLine), PairwiseWalk(one, newLine))
                << testing::PrintToString(line);
        }
    }
}

void ExpectWalkByKeysAgreesWithComparingEachLine() {
    const std::vector<std::string> keyed = test::TrickyKeyedLines();
    std::vector<std::string> inOrder = keyed;
    std::stable_sort(inOrder.begin(), inOrder.end(), [](const std::string& a, const std::string& b) {
        return AnsiCompareStr(a, b) < 0;
    });
    // Runs of one to five lines of a key, the keys and what follows drawn at random.
    const std::vector<std::string> keys = test::TrickyKeys();
    const std::vector<std::string> tails = test::TrickyTails();
    std::mt19937 random(20);
    const auto draw = [&random](const std::vector<std::string>& from) -> const std::string& {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    std::vector<std::string> drawn;
    while (drawn.size() < 400) {
        const std::string& key = draw(keys);
        for (int i = std::uniform_int_distribution<int>(1, 5)(random); i > 0; --i) {
            drawn.push_back(key + "," + draw(tails));
        }
    }
    LineList corpus;
    LoadAllLines(bench::CorpusFile(10'000), corpus);
    std::vector<std::string> corpusNew;
    for (std::size_t i = 0; i < corpus.size(); i += 211) {
        corpusNew.emplace_back(corpus[i]);
        const std::string_view line = corpus[i];
        corpusNew.push_back(std::string(line.substr(0, line.find(',') + 1)) + draw(tails));
    }
    const auto listOf = [](const std::vector<std::string>& lines) {
        LineList list;
        for (const std::string& line : lines) {
            list.push_back(line);
        }
        return list;
    };
    const struct {
        const char* what;
        LineList lines;
        std::vector<std::string> newLines;
    } kCases[] = {
        {"tricky keys in order", listOf(inOrder), keyed},
        {"tricky keys drawn at random", listOf(drawn), keyed},
        {"the generated file", corpus.SharedCopy(), corpusNew},
        {"the generated file, tricky new lines", corpus.SharedCopy(), keyed},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        for (const std::string& newLine : c.newLines) {
            EXPECT_EQ(InsertPosition(c.lines, newLine), PairwiseWalk(c.lines, newLine))
                << testing::PrintToString(newLine);
        }
    }
}

// The walk takes a run of lines of one key at once where the keys' letters decide. Over files of
// such runs, of tricky keys and what follows them, in order and drawn at random, and over the
// generated data file, every new line goes where comparing it with each line puts it: in the
// Japanese order, in the root order, and in the Thai order, which weighs no comma at the first
// level. A thread opens its collator from the environment when it first compares.
TEST_F(LineOrderTest, WalkByKeysAgreesWithComparingEachLine) {
    for (const char* locale : {"ja_JP.UTF-8", "C", "th_TH.UTF-8"}) {
        ::setenv("LC_COLLATE", locale, 1);
        std::thread([locale] {
            SCOPED_TRACE(locale);
            ExpectWalkByKeysAgreesWithComparingEachLine();
        }).join();
    }
    ::setenv("LC_COLLATE", "ja_JP.UTF-8", 1);
}

// The lines as adding each new line alone would leave them: sorted, then inserted one by one.
LineList InsertedOneByOne(const LineList& lines, std::vector<std::string_view> newLines) {
    std::stable_sort(newLines.begin(), newLines.end(), [](std::string_view a, std::string_view b) {
        return AnsiCompareStr(a, b) < 0;
    });
    LineList expected = lines;
    for (const std::string_view line : newLines) {
        expected.insert(
            expected.begin() + static_cast<std::ptrdiff_t>(InsertPosition(expected, line)), line);
    }
    return expected;
}

// One walk places many new lines exactly where adding them one by one would, whatever the order
// of the file and of the new lines, with lines equal to the file's and to each other.
TEST_F(LineOrderTest, AllInOrderGoWhereAddingThemOneByOneWould) {
    const std::vector<std::string> tricky = test::TrickyLines();
    LineList trickyLines;
    std::vector<std::string_view> trickyNew;
    for (std::size_t i = 0; i < tricky.size(); ++i) {
        trickyLines.push_back(tricky[(i * 7) % tricky.size()]);
        trickyNew.push_back(tricky[tricky.size() - 1 - i]);
    }
    const struct {
        const char* what;
        LineList lines;
        std::vector<std::string_view> newLines;
    } kCases[] = {
        {"empty file", {}, {kKa, kA, kI}},
        {"in order", {kHeader, kA, kKa}, {kKa, kI, kA}},
        {"all after the file", {kHeader, kA}, {kKa, kI}},
        {"all before the file", {kI, kKa}, {kA, kA}},
        {"equal to lines of the file", {kA, kI, kI, kKa}, {kI, kA, kKa}},
        {"file out of order", {kKa, kA, kI}, {kI, kA, kKa, kA}},
        {"header after the records", {kKa, kHeader}, {kA, kHeader}},
        {"tricky lines, file shuffled", trickyLines, trickyNew},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const LineList expected = InsertedOneByOne(c.lines, c.newLines);
        std::vector<std::string_view> newLines = c.newLines;
        std::vector<std::size_t> positions;
        const LineList merged = InsertAllInOrder(c.lines, newLines, positions);
        EXPECT_EQ(merged, expected);
        ASSERT_EQ(positions.size(), c.newLines.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            EXPECT_EQ(merged.at(positions[i]), newLines[i]) << i;
            EXPECT_TRUE(i == 0 || positions[i] > positions[i - 1]) << i;
        }
    }
}

}  // namespace
}  // namespace kanadex
