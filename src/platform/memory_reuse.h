#pragma once

namespace kanadex {

// Every change of a data file reads the whole file and writes it whole: tens of megabytes for a
// large address book, allocated and freed again at each change. glibc hands blocks that large
// back to the system once they are freed, so at the next change every page is faulted in afresh,
// which on a virtual machine costs more than reading and writing the file. This asks the
// allocator to keep up to 64 MB of freed memory for reuse and to serve blocks of up to 32 MB
// from it. Where the C library has no such settings it does nothing.
void KeepFreedMemoryForReuse();

}  // namespace kanadex
