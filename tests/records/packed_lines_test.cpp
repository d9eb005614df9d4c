/*
 * Fills a list with lines sized around 64 KiB and compares what it holds with plain strings. One
 * test refills the same list round after round, so each round's sizes meet what the round before
 * left; the other holds a view into the list through many additions and a move.
 */
#include "records/packed_lines.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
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
        // The letters repeat after 26 lines; the rounds below have at most ten, so no two lines of
        // a round share one.
        lines.emplace_back(sizes[i], static_cast<char>('a' + i % 26));
    }
    return lines;
}

void Fill(PackedLines& packed, const std::vector<std::string>& lines) {
    packed.clear();
    for (const std::string& line : lines) {
        packed.emplace_back(line);
    }
}

std::vector<std::string> Copied(const PackedLines& packed) {
    return {packed.begin(), packed.end()};
}

TEST(PackedLines, KeepsEveryLineWholeWhenItsChunksAreReusedForOtherSizes) {
    const std::vector<std::vector<std::size_t>> rounds = {
        {0, 10, kChunk - 10, 11, 0, 3 * kChunk, 5, kChunk, 1, 0},
        {kChunk + 1, 2, 2 * kChunk, 0, kChunk - 1, 1, 100},
        {7, 7, 7},
        {},
        {4 * kChunk, 4 * kChunk, 1},
        {0, 10, kChunk - 10, 11, 0, 3 * kChunk, 5, kChunk, 1, 0},
    };
    // Declared outside the loop, because a fresh list per round would have no chunks to reuse.
    PackedLines packed;
    for (std::size_t round = 0; round < rounds.size(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<std::string> lines = Lines(rounds[round]);
        Fill(packed, lines);
        EXPECT_EQ(packed.size(), lines.size());
        EXPECT_EQ(Copied(packed), lines);
    }
}

TEST(PackedLines, AViewStaysValidWhenTheListIsMovedAndWhileLinesAreAdded) {
    PackedLines packed{"first", "", "third"};
    const std::string_view third = packed[2];
    // Adds 1,000,000 bytes, over fifteen times kChunk, after the view was taken.
    for (int i = 0; i < 10'000; ++i) {
        packed.emplace_back(std::string(100, 'x'));
    }
    PackedLines moved = std::move(packed);
    EXPECT_EQ(third, "third");
    // Equal addresses, not just equal text, show that the move left the bytes in place.
    EXPECT_EQ(third.data(), moved[2].data());
    EXPECT_EQ(moved.front(), "first");
    EXPECT_EQ(moved.size(), 10'003U);
}

}  // namespace
}  // namespace kanadex
