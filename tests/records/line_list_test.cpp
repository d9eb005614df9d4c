#include "records/line_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kanadex {
namespace {

constexpr std::size_t kChunk = std::size_t{64} << 10;

// Lines of sizes around a chunk's: one that fills a chunk exactly, one longer than a chunk
// between short ones, and empty ones, each of its own bytes so that an overlap shows.
std::vector<std::string> Lines(const std::vector<std::size_t>& sizes) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        lines.emplace_back(sizes[i], static_cast<char>('a' + i % 26));
    }
    return lines;
}

void Fill(LineList& packed, const std::vector<std::string>& lines) {
    packed.clear();
    for (const std::string& line : lines) {
        packed.push_back(line);
    }
}

std::vector<std::string> Copied(const LineList& packed) {
    return {packed.begin(), packed.end()};
}

std::string WithLineEnds(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}

struct Runs {
    std::string bytes;
    std::size_t count = 0;
};

Runs RunsOf(const LineList& packed) {
    Runs runs;
    packed.ForEachRunWithLineEnds([&runs](std::string_view run) {
        runs.bytes += run;
        ++runs.count;
    });
    return runs;
}

TEST(LineList, KeepsEveryLineWholeWhenItsChunksAreReusedForOtherSizes) {
    const std::vector<std::vector<std::size_t>> rounds = {
        {0, 10, kChunk - 10, 11, 0, 3 * kChunk, 5, kChunk, 1, 0},
        {kChunk + 1, 2, 2 * kChunk, 0, kChunk - 1, 1, 100},
        {7, 7, 7},
        {},
        {4 * kChunk, 4 * kChunk, 1},
        {0, 10, kChunk - 10, 11, 0, 3 * kChunk, 5, kChunk, 1, 0},
    };
    LineList packed;
    for (std::size_t round = 0; round < rounds.size(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<std::string> lines = Lines(rounds[round]);
        Fill(packed, lines);
        EXPECT_EQ(packed.size(), lines.size());
        EXPECT_EQ(Copied(packed), lines);
    }
}

// Inserts, replacements and removals anywhere, with lines of every size and reads again into the
// same list, checked against a vector of strings after each step.
TEST(LineList, ChangesGiveWhatAVectorOfStringsGives) {
    std::mt19937 random(7);
    const auto line = [&random] {
        const std::size_t sizes[] = {0, 1, 30, kChunk - 1, kChunk + 5};
        return std::string(sizes[random() % 5], static_cast<char>('a' + random() % 26));
    };
    LineList lines;
    std::vector<std::string> expected;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::size_t at = expected.empty() ? 0 : random() % expected.size();
        const std::string text = line();
        switch (expected.empty() ? 0 : random() % 5) {
            case 0:
                lines.push_back(text);
                expected.push_back(text);
                break;
            case 1:
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), text);
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), text);
                break;
            case 2:
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
                expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 3:
                lines.replace(at, text);
                expected[at] = text;
                break;
            case 4:
                if (step % 50 == 0) {
                    lines.clear();
                    expected.clear();
                }
                break;
        }
        ASSERT_EQ(Copied(lines), expected);
        ASSERT_EQ(RunsOf(lines).bytes, WithLineEnds(expected));
    }
    const LineList copy = lines;
    lines.clear();
    EXPECT_EQ(Copied(copy), expected);
}

// A file's lines as read are written from the chunks they lie in, and a changed line breaks a
// run only around itself: the bytes written are the lines, each with its line end.
TEST(LineList, LinesReadInOrderAreWrittenAsTheyAre) {
    const std::vector<std::string> read(10'000, std::string(100, 'x'));
    LineList lines;
    Fill(lines, read);
    EXPECT_EQ(RunsOf(lines).bytes, WithLineEnds(read));
    lines.replace(5'000, "changed");
    lines.erase(lines.begin() + 7'000);
    std::vector<std::string> expected = read;
    expected[5'000] = "changed";
    expected.erase(expected.begin() + 7'000);
    EXPECT_EQ(RunsOf(lines).bytes, WithLineEnds(expected));
}

TEST(LineList, AViewStaysValidWhenTheListIsMovedAndWhileLinesAreAdded) {
    LineList packed{"first", "", "third"};
    const std::string_view third = packed[2];
    for (int i = 0; i < 10'000; ++i) {
        packed.push_back(std::string(100, 'x'));
    }
    LineList moved = std::move(packed);
    EXPECT_EQ(third, "third");
    EXPECT_EQ(third.data(), moved[2].data());
    EXPECT_EQ(moved.front(), "first");
    EXPECT_EQ(moved.size(), 10'003U);
}

// A shared copy views the same bytes; whatever either list does next (lines added into the
// chunk both hold, the list cleared and filled again over its chunks, or dropped) the other's
// lines stay as they were.
TEST(LineList, ASharedCopyKeepsItsLinesWhateverEitherListDoesNext) {
    const std::vector<std::string> lines = Lines({10, kChunk - 20, 0, 3 * kChunk, 5, 100});
    const std::vector<std::string> other = Lines({kChunk, 7, 2 * kChunk, 1, 1, 1, 1, 50});
    for (const bool dropSource : {false, true}) {
        SCOPED_TRACE(dropSource ? "source dropped" : "source cleared and filled anew");
        auto source = std::make_unique<LineList>();
        Fill(*source, lines);
        LineList shared = source->SharedCopy();
        EXPECT_EQ(shared[1].data(), (*source)[1].data());

        source->push_back("added to the source");
        shared.push_back("added to the copy");
        EXPECT_EQ(source->back(), "added to the source");
        if (dropSource) {
            source.reset();
        } else {
            Fill(*source, other);
            EXPECT_EQ(Copied(*source), other);
        }
        std::vector<std::string> expected = lines;
        expected.push_back("added to the copy");
        EXPECT_EQ(Copied(shared), expected);

        // The copy's own clear gives the shared chunks up as well.
        Fill(shared, other);
        EXPECT_EQ(Copied(shared), other);
        if (source) {
            EXPECT_EQ(Copied(*source), other);
        }
    }
}

}  // namespace
}  // namespace kanadex
