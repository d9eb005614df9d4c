#pragma once

#include <cstddef>
#include <memory>

namespace kanadex {

// Every change of a data file reads the whole file and writes it whole: tens of megabytes for a
// large address book, allocated and freed again at each change. glibc hands blocks that large
// back to the system once they are freed, so at the next change every page is faulted in afresh,
// which on a virtual machine costs more than reading and writing the file. This asks the
// allocator to keep up to 64 MB of freed memory for reuse and to serve blocks of up to 32 MB
// from it. Where the C library has no such settings it does nothing.
void KeepFreedMemoryForReuse();

// Memory that the system may back with large pages, for the bulk of a whole file's lines. The
// first change of a 100 MB file after the program starts touches all of it, and on a virtual
// machine a fault of each 4 KiB page cost several times reading and writing the file; a large page
// is one fault. A block given back is kept for the next one of its size, up to 64 MB in all,
// since faulting it in again is the cost this avoids.
inline constexpr std::size_t kLargePage = std::size_t{2} << 20;
// At least size bytes, rounded up to whole large pages; given back with the same size. Throws
// std::bad_alloc when the system has no memory left.
char* TakeLargePages(std::size_t size);
void GiveBackLargePages(char* block, std::size_t size);

// A block of at least size bytes on large pages, given back when the last owner lets it go.
std::shared_ptr<char[]> SharedOnLargePages(std::size_t size);

// For a container that may grow with a whole file's lines: blocks of a large page or more are
// taken on large pages, smaller ones as usual.
template <typename T>
class LargePagesAllocator {
public:
    using value_type = T;

    LargePagesAllocator() = default;
    template <typename U>
    LargePagesAllocator(const LargePagesAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        const std::size_t size = count * sizeof(T);
        if (size < kLargePage) {
            return std::allocator<T>().allocate(count);
        }
        return reinterpret_cast<T*>(TakeLargePages(size));
    }

    void deallocate(T* block, std::size_t count) noexcept {
        const std::size_t size = count * sizeof(T);
        if (size < kLargePage) {
            std::allocator<T>().deallocate(block, count);
            return;
        }
        GiveBackLargePages(reinterpret_cast<char*>(block), size);
    }

    friend bool operator==(const LargePagesAllocator&, const LargePagesAllocator&) { return true; }
};

}  // namespace kanadex
