/*
 * Turns the status of a file into a FileStamp. Both forms of StampOf fill it through
 * StampOfStatus, so a stamp taken by path and one taken from a descriptor can be compared with
 * each other.
 */
#include "platform/file_stamp.h"

#include <sys/stat.h>

#include <cerrno>

namespace kanadex {
namespace {

std::int64_t Nanoseconds(const timespec& time) {
    // Widened before multiplying, so the product is 64 bits wide: 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileStamp StampOfStatus(const struct stat& status) {
    return {true,
            static_cast<std::uint64_t>(status.st_dev),
            static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size),
            Nanoseconds(status.st_mtim),
            Nanoseconds(status.st_ctim)};
}

}  // namespace

FileStamp StampOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? StampOfStatus(status) : FileStamp{};
}

FileStamp StampOf(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? StampOfStatus(status) : FileStamp{};
}

bool SameContent(const FileStamp& a, const FileStamp& b) {
    // The status change time is left out on purpose. Two stamps of missing files, all defaults,
    // count as the same content.
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified == b.modified;
}

FileChangedMeanwhile::FileChangedMeanwhile(const std::string& path)
    : std::system_error(ESTALE, std::generic_category(), "changed since it was read: " + path) {}

FileBeingWritten::FileBeingWritten(const std::string& path)
    : std::system_error(EBUSY, std::generic_category(), "being written: " + path) {}

}  // namespace kanadex
