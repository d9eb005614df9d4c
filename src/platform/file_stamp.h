#pragma once

#include <cstdint>
#include <string>

namespace kanadex {

// Enough of a file's status to tell that it was written or replaced since it was last looked
// at: which file the name leads to, its size and its change times to the nanosecond.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    std::int64_t changed = 0;   // nanoseconds, status change

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at path (file system encoding); a name that leads to no file, or that
// cannot be looked at, has the stamp of a missing file.
FileStamp StampOf(const std::string& path);

}  // namespace kanadex
