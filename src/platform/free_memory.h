#pragma once

namespace kanadex {

// Hands the memory that the C library keeps from freed blocks back to the system. After a search
// or an import of a large file, or after leaving a large data set, that is tens to hundreds of
// megabytes the program may never need again; the allocator keeps it for reuse unless told.
void ReturnFreedMemory();

// Returns freed memory when it goes out of scope, for a command that frees much as it ends.
struct GiveFreedMemoryBack {
    GiveFreedMemoryBack() = default;
    GiveFreedMemoryBack(const GiveFreedMemoryBack&) = delete;
    GiveFreedMemoryBack& operator=(const GiveFreedMemoryBack&) = delete;
    ~GiveFreedMemoryBack() { ReturnFreedMemory(); }
};

}  // namespace kanadex
