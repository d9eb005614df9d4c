#include "platform/write_in_place.h"

#include "platform/backup_copy.h"
#include "platform/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace kanadex {
namespace {

void OverwriteAndFlush(int fd, std::string_view content) {
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        ThrowErrno(errno, "cannot seek");
    }
    WriteAll(fd, content);
    if (::ftruncate(fd, static_cast<off_t>(content.size())) != 0) {
        ThrowErrno(errno, "cannot cut");
    }
    if (::fsync(fd) != 0) {
        ThrowErrno(errno, "cannot flush");
    }
}

}  // namespace

FileStamp WriteInPlace(const std::string& path, std::string_view content,
                       const FileStamp& expected) {
    // The file is flushed before it is closed, so a late close error tells nothing new.
    const FileDescriptor file(OpenRegularFile(path, O_RDWR | O_NOFOLLOW));
    if (StampOf(file.get()) != expected) {
        throw FileChangedMeanwhile(path);
    }
    RemoveNeedlessCopies(path);
    const std::string old = ReadAll(file.get());
    BackupCopy copy(path, old, content);
    try {
        OverwriteAndFlush(file.get(), content);
    } catch (const std::system_error& cause) {
        bool restored = true;
        try {
            OverwriteAndFlush(file.get(), old);
        } catch (const std::system_error&) {
            // The copy is now the only whole old content; the first cause is the one to report.
            restored = false;
        }
        if (!restored) {
            throw OldContentInCopy(copy.path(), cause.code().value());
        }
        copy.Remove();
        throw;
    }
    const FileStamp written = StampOf(file.get());
    copy.Remove();
    return written;
}

}  // namespace kanadex
