#include "platform/memory_reuse.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>  // defines __GLIBC__ where the C library is glibc
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kanadex {
namespace {

constexpr std::size_t kKeptAtMost = std::size_t{64} << 20;

// Blocks given back, for the next ask of the same size. Lists read by another thread give
// theirs back there.
class KeptBlocks {
public:
    char* Take(std::size_t size) {
        const std::lock_guard lock(mutex_);
        for (auto kept = blocks_.begin(); kept != blocks_.end(); ++kept) {
            if (kept->second == size) {
                char* const block = kept->first;
                blocks_.erase(kept);
                bytes_ -= size;
                return block;
            }
        }
        return nullptr;
    }

    bool Keep(char* block, std::size_t size) {
        const std::lock_guard lock(mutex_);
        if (bytes_ + size > kKeptAtMost) {
            return false;
        }
        // Giving back never throws: a block that cannot be noted goes back to the system.
        try {
            blocks_.emplace_back(block, size);
        } catch (const std::bad_alloc&) {
            return false;
        }
        bytes_ += size;
        return true;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<char*, std::size_t>> blocks_;
    std::size_t bytes_ = 0;
};

std::size_t WholePages(std::size_t size) {
    return (size + kLargePage - 1) / kLargePage * kLargePage;
}

// Never destroyed: a list that lives until the program's end gives its blocks back after every
// static object is gone.
KeptBlocks& Kept() {
    static auto* const kept = new KeptBlocks;
    return *kept;
}

// A large page can back only memory that starts on its boundary: more is mapped, and the ends
// around the aligned block are given back.
char* MapAligned(std::size_t size) {
    void* const mapped = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
    if (aligned > start) {
        ::munmap(mapped, aligned - start);
    }
    ::munmap(reinterpret_cast<void*>(aligned + size), start + kLargePage - aligned);
    char* const block = reinterpret_cast<char*>(aligned);
#if defined(MADV_HUGEPAGE)
    // Only a hint: without large pages the block is still memory, faulted in page by page.
    ::madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

}  // namespace

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // 32 MB is the largest threshold glibc takes for serving a block from the heap.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

char* TakeLargePages(std::size_t size) {
    size = WholePages(size);
    char* const block = Kept().Take(size);
    return block != nullptr ? block : MapAligned(size);
}

void GiveBackLargePages(char* block, std::size_t size) {
    size = WholePages(size);
    if (!Kept().Keep(block, size)) {
        ::munmap(block, size);
    }
}

std::shared_ptr<char[]> SharedOnLargePages(std::size_t size) {
    return {TakeLargePages(size), [size](char* block) { GiveBackLargePages(block, size); }};
}

}  // namespace kanadex
