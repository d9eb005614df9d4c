#pragma once

#include <cstdint>
#include <string>
#include <system_error>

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

// Whether two stamps tell the same content: the same file, of the same size, last written at the
// same time. A change of the status alone (the mode, a link, an attribute, the access time) moves
// only the status change time and leaves the content as it was.
bool SameContent(const FileStamp& a, const FileStamp& b);

// The stamp of the file at path (file system encoding); a name that leads to no file, or that
// cannot be looked at, has the stamp of a missing file.
FileStamp StampOf(const std::string& path);
// The stamp of an open file; that of a missing file when it cannot be looked at.
FileStamp StampOf(int fd);

// The file was changed by another program after it was read, so writing what was made of that
// read would drop the other program's change. Its code is ESTALE.
class FileChangedMeanwhile : public std::system_error {
public:
    explicit FileChangedMeanwhile(const std::string& path);
};

// Another program holds the file open for writing, or wrote it while it was read: what was read
// may be half of its new content. Its code is EBUSY.
class FileBeingWritten : public std::system_error {
public:
    explicit FileBeingWritten(const std::string& path);
};

}  // namespace kanadex
