/*
 * Opens, reads and writes files through raw descriptors, turning a failed open, read or write into
 * an exception that carries its errno. OpenRegularFile passes the path through RefuseForeignLink,
 * checks the file's type by name, opens it and checks the type again on the descriptor. The
 * descriptor it returns belongs to the caller, who must close it; WriteAll and ReadAll start at
 * its current offset and leave it open.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kanadex {

void ThrowErrno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

NotARegularFile::NotARegularFile(const std::string& path)
    : std::system_error(EINVAL, std::generic_category(), "not a regular file: " + path),
      path_(path) {}

ForeignLink::ForeignLink(const std::string& path)
    : std::system_error(EACCES, std::generic_category(), "another user's link: " + path),
      path_(path) {}

void RefuseForeignLink(const std::string& path) {
    struct stat link {};
    // A path that cannot be examined passes here; OpenRegularFile's own stat then reports the
    // error.
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return;
    }
    const std::size_t slash = path.rfind('/');
    // The folder of "a" is ".", of "/a" is "/" and of "/tmp/a" is "/tmp".
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    struct stat parent {};
    if (::stat(folder.c_str(), &parent) != 0) {
        return;
    }
    // Both bits are needed: mode 1777 counts as shared, 0777 and 1755 do not.
    const bool shared = (parent.st_mode & S_ISVTX) != 0 && (parent.st_mode & S_IWOTH) != 0;
    if (shared && link.st_uid != ::geteuid() && link.st_uid != parent.st_uid) {
        throw ForeignLink(path);
    }
}

int OpenRegularFile(const std::string& path, int flags) {
    RefuseForeignLink(path);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        ThrowErrno(errno, "cannot open " + path);
    }
    if (S_ISDIR(status.st_mode)) {
        ThrowErrno(EISDIR, "cannot open " + path);
    }
    if (!S_ISREG(status.st_mode)) {
        throw NotARegularFile(path);
    }
    // The file may have been replaced by a FIFO since; without O_NONBLOCK its open would wait.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        ThrowErrno(errno, "cannot open " + path);
    }
    // The name may lead to another file since the first check, so the type is taken again from
    // what was opened. O_NONBLOCK served only the open and is cleared for later reads and writes.
    if (::fstat(fd, &status) != 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // close may overwrite errno, so it is saved first.
        const int error = errno;
        ::close(fd);
        ThrowErrno(error, "cannot examine " + path);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        throw NotARegularFile(path);
    }
    return fd;
}

FileDescriptor::~FileDescriptor() { ::close(fd_); }

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno(errno, "cannot write");
        }
        // A write may take only part: after 4 of 10 bytes, the loop goes on with the other 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string ReadAll(int fd) {
    std::string text;
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got == 0) {
            return text;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno(errno, "cannot read");
        }
        text.append(block, static_cast<std::size_t>(got));
    }
}

}  // namespace kanadex
