#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace kanadex {

// Small steps on open descriptors shared by the file operations of the core. Each throws
// std::system_error carrying the errno of the cause.

// The message is put together here, after the caller has read errno, since building a string
// may change errno.
[[noreturn]] void ThrowErrno(int error, const std::string& what);

// Opens an existing file without waiting and refuses anything but a regular file: a FIFO would
// block the open until another program opens its other end, a device would be read without end
// or replaced by a plain file. A folder fails with EISDIR; anything else that is not a regular
// file with NotARegularFile, before it is opened, since opening some devices acts on them.
int OpenRegularFile(const std::string& path, int flags);

// A path that names a FIFO, a device or a socket where a regular file belongs; its code is
// EINVAL, its message names the path.
class NotARegularFile : public std::system_error {
public:
    explicit NotARegularFile(const std::string& path);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Closes a descriptor at the end of a scope, where a close error tells nothing new.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

void WriteAll(int fd, std::string_view bytes);
std::string ReadAll(int fd);

}  // namespace kanadex
