#include "platform/memory_reuse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kanadex {
namespace {

// A block the size of a large data file, freed, stays with the process for the next change
// instead of going back to the system (and being faulted in afresh).
TEST(MemoryReuse, AFreedFileSizedBlockStaysForTheNextChange) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only glibc's own allocator has these settings";
#else
    KeepFreedMemoryForReuse();
    constexpr std::size_t kSize = std::size_t{12} << 20;
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    {
        const auto block = std::make_unique_for_overwrite<char[]>(kSize);
        std::memset(block.get(), 1, kSize);
        EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << "a block of its own was mapped";
    }
    EXPECT_GE(mallinfo2().fordblks, kSize) << "the freed block went back to the system";
#endif
}

// A block on large pages starts where a large page can back it, is all memory, and once given
// back is the next block of its size instead of memory faulted in afresh.
TEST(MemoryReuse, ABlockOnLargePagesIsKeptForTheNextOfItsSize) {
    constexpr std::size_t kSize = 3 * kLargePage;
    char* const block = TakeLargePages(kSize);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kLargePage, 0U);
    std::memset(block, 1, kSize);
    GiveBackLargePages(block, kSize);

    char* const next = TakeLargePages(kSize);
    EXPECT_EQ(next, block);
    char* const another = TakeLargePages(kSize);
    EXPECT_NE(another, next);
    std::memset(another, 2, kSize);
    EXPECT_EQ(next[kSize - 1], 1);
    GiveBackLargePages(next, kSize);
    GiveBackLargePages(another, kSize);
}

}  // namespace
}  // namespace kanadex
