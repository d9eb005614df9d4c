#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <random>
#include <system_error>

namespace kanadex {
namespace {

namespace fs = std::filesystem;

// The message is put together here, after the caller has read errno, since building a string
// may change errno.
[[noreturn]] void ThrowError(int error, const char* what, const fs::path& path = {}) {
    throw std::system_error(error, std::generic_category(), what + path.string());
}

// Renaming over a link would replace the link itself, so the file written is its final target.
fs::path FollowLinks(fs::path path) {
    constexpr int kMaxLinks = 40;  // the kernel's own limit before ELOOP
    for (int links = 0;; ++links) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            return path;
        }
        if (links == kMaxLinks) {
            ThrowError(ELOOP, "too many links at ", path);
        }
        const fs::path target = fs::read_symlink(path, error);
        if (error) {
            ThrowError(error.value(), "cannot read the link ", path);
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
}

// Opening the file for writing, without creating or cutting it, names the exact cause of a
// refusal before anything is written. Returns the file's permission bits, or nothing when the
// file does not exist.
std::optional<mode_t> CheckWritable(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            return std::nullopt;
        }
        ThrowError(error, "cannot write ", path);
    }
    struct stat status {};
    const int result = ::fstat(fd, &status);
    const int error = errno;
    ::close(fd);
    if (result != 0) {
        ThrowError(error, "cannot examine ", path);
    }
    // Root may open any file for writing; a file that nobody may write is read-only all the same.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        ThrowError(EACCES, "read-only: ", path);
    }
    return status.st_mode & 07777;
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowError(errno, "cannot write");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        ThrowError(errno, "cannot open the folder ", folder);
    }
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0) {
        ThrowError(error, "cannot flush the folder ", folder);
    }
}

// A new file beside the target, removed again unless it has been renamed over the target.
class TempFile {
public:
    explicit TempFile(const fs::path& target) {
        thread_local std::mt19937 random{std::random_device{}()};
        const fs::path stem = target.parent_path() / ("." + target.filename().string() + ".tmp");
        constexpr int kAttempts = 100;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            path_ = stem.string() + std::to_string(random());
            // Mode 0666 lets the umask decide a new file's permissions, as for any new file.
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0) {
                return;
            }
            if (errno != EEXIST) {
                ThrowError(errno, "cannot create a file beside ", target);
            }
        }
        ThrowError(EEXIST, "no free name for a file beside ", target);
    }

    ~TempFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!committed_) {
            ::unlink(path_.c_str());
        }
    }

    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_; }

    void Close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            ThrowError(errno, "cannot close ", path_);
        }
    }

    void RenameOver(const fs::path& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) {
            ThrowError(errno, "cannot replace ", target);
        }
        committed_ = true;
    }

private:
    fs::path path_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace

void ReplaceFileAtomically(const std::string& path, std::string_view content) {
    if (path.empty()) {
        ThrowError(ENOENT, "no file name");
    }
    const fs::path target = FollowLinks(path);
    const std::optional<mode_t> mode = CheckWritable(target);

    // A missing folder on the way makes the temporary file fail with ENOENT, so only a missing
    // file in an existing folder is created.
    TempFile temp(target);
    WriteAll(temp.fd(), content);
    if (mode && ::fchmod(temp.fd(), *mode) != 0) {
        ThrowError(errno, "cannot set the permissions of ", target);
    }
    if (::fsync(temp.fd()) != 0) {
        ThrowError(errno, "cannot flush ", target);
    }
    temp.Close();
    temp.RenameOver(target);
    // Only a flushed folder keeps the rename after a crash; the file already holds the new
    // content, whole, if this fails.
    SyncFolder(target.has_parent_path() ? target.parent_path() : fs::path("."));
}

}  // namespace kanadex
