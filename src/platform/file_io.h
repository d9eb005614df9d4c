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
// file with NotARegularFile, before it is opened, since opening some devices acts on them. A
// link is followed by the kernel, unless it is a ForeignLink.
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

// A symbolic link in a folder that everyone may write and only owners may delete from (as /tmp),
// put there by a user who is neither this process's nor the folder's owner: following it would
// let that user aim the program's writes at any file the program may write. The kernel refuses
// such a link where fs.protected_symlinks is set; the program refuses it always. Its code is
// EACCES, its message names the path.
class ForeignLink : public std::system_error {
public:
    explicit ForeignLink(const std::string& path);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Throws ForeignLink when path is such a link.
void RefuseForeignLink(const std::string& path);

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
