#pragma once

namespace kanadex {

// Hands the memory that the C library keeps from freed blocks back to the system. After a search
// or an import of a large file, or after leaving a large data set, that is tens to hundreds of
// megabytes the program may never need again; the allocator keeps it for reuse unless told.
void ReturnFreedMemory();

// Returns freed memory when it goes out of scope, for a command that frees much as it ends. A
// pass over the heap costs in proportion to the free memory it holds (about 0.1 s after a large
// import), so a command that has already handed its memory back elsewhere says so.
class GiveFreedMemoryBack {
public:
    GiveFreedMemoryBack() = default;
    GiveFreedMemoryBack(const GiveFreedMemoryBack&) = delete;
    GiveFreedMemoryBack& operator=(const GiveFreedMemoryBack&) = delete;
    ~GiveFreedMemoryBack() {
        if (!given_) {
            ReturnFreedMemory();
        }
    }
    void Given() { given_ = true; }

private:
    bool given_ = false;
};

}  // namespace kanadex
