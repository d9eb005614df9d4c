#include "platform/replace_file.h"

#include "platform/checksum.h"
#include "platform/backup_copy.h"
#include "platform/file_attributes.h"
#include "platform/file_io.h"
#include "platform/write_in_place.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>

namespace kanadex {
namespace {

namespace fs = std::filesystem;

// Temporary files are named ".kanadex-", sixteen digits that tell this machine, the process id
// in ten digits, "-" and six random letters: of one length, and plainly the program's own, so
// that a later save can remove those of a process that was killed half-way. A folder on a share
// is used from other machines, and a container numbers its processes anew, so a process id
// means something only with the machine's digits before it.
constexpr std::string_view kTempPrefix = ".kanadex-";
constexpr std::size_t kMachineDigits = 16;
constexpr std::size_t kPidDigits = 10;
constexpr std::size_t kRandomLetters = 6;
constexpr std::size_t kTempNameSize =
    kTempPrefix.size() + kMachineDigits + kPidDigits + 1 + kRandomLetters;

std::string FirstLineOf(const char* path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The host name, the boot and the process numbering: processes that share all three see each
// other's process ids.
const std::string& MachineDigits() {
    static const std::string digits = [] {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        std::error_code ignored;
        const std::string numbering = fs::read_symlink("/proc/self/ns/pid", ignored).string();
        return Hex16(Checksum(std::string(host) + '\n' +
                              FirstLineOf("/proc/sys/kernel/random/boot_id") + '\n' + numbering));
    }();
    return digits;
}

std::string TempName(pid_t pid) {
    thread_local std::mt19937 random{std::random_device{}()};
    std::string digits = std::to_string(pid);
    std::string name = std::string(kTempPrefix) + MachineDigits() +
                       std::string(kPidDigits - digits.size(), '0') + digits + "-";
    for (std::size_t i = 0; i < kRandomLetters; ++i) {
        name += static_cast<char>('a' + random() % 26);
    }
    return name;
}

// The process that wrote a temporary file of this machine; nothing for any other name.
std::optional<pid_t> PidOfTempName(std::string_view name) {
    if (name.size() != kTempNameSize || !name.starts_with(kTempPrefix) ||
        name.substr(kTempPrefix.size(), kMachineDigits) != MachineDigits() ||
        name[kTempPrefix.size() + kMachineDigits + kPidDigits] != '-') {
        return std::nullopt;
    }
    const char* digits = name.data() + kTempPrefix.size() + kMachineDigits;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(digits, digits + kPidDigits, pid);
    if (error != std::errc() || end != digits + kPidDigits || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

// Best effort: a folder that cannot be listed or a file that cannot be removed stays as it is.
void RemoveTempFilesOfEndedProcesses(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::optional<pid_t> pid = PidOfTempName(entry->path().filename().native());
        if (pid && ::kill(*pid, 0) != 0 && errno == ESRCH) {
            ::unlink(entry->path().c_str());
        }
    }
}

// Renaming over a link would replace the link itself, so the file written is the one it leads
// to. The kernel follows the links, as for any open, so that its protections apply; a link
// another user put in a shared folder is refused (ForeignLink). Where the link leads to no file,
// the kernel makes the file there, empty, as any program's save through the link would.
fs::path FinalTarget(const std::string& path, mode_t newFileMode) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return path;
    }
    RefuseForeignLink(path);
    int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                    newFileMode);
    }
    if (fd < 0) {
        ThrowErrno(errno, "cannot follow the link " + path);
    }
    const FileDescriptor file(fd);
    std::error_code error;
    const fs::path target = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    if (error) {
        ThrowErrno(error.value(), "cannot tell where the link " + path + " leads");
    }
    return target;
}

struct ExistingFile {
    mode_t mode;
    uid_t owner;
    gid_t group;
    nlink_t links;
    FileStamp stamp;  // as it was checked
};

// Opening the file for writing, without creating or cutting it, names the exact cause of a
// refusal before anything is written. Nothing when the file does not exist.
std::optional<ExistingFile> InspectExisting(const fs::path& path) {
    int fd = -1;
    try {
        fd = OpenRegularFile(path, O_WRONLY);
    } catch (const std::system_error& e) {
        if (e.code().value() == ENOENT) {
            return std::nullopt;
        }
        throw;
    }
    const FileDescriptor file(fd);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        ThrowErrno(errno, "cannot examine " + path.string());
    }
    // Root may open any file for writing; a file that nobody may write is read-only all the same.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        ThrowErrno(EACCES, "read-only: " + path.string());
    }
    return ExistingFile{status.st_mode & 07777, status.st_uid, status.st_gid, status.st_nlink,
                        StampOf(file.get())};
}

// Only a flushed folder keeps a rename after a crash. This comes after the rename, when the file
// already holds the new content whole, so a failure here must not report the save as failed.
void TryToFlushFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A new file beside the target, removed again unless it has been renamed over the target.
class TempFile {
public:
    // A private file starts private: its content is never readable by others, not even while it
    // is written. A new file takes the umask's permissions, as any new file does.
    TempFile(const fs::path& folder, mode_t mode) {
        constexpr int kAttempts = 100;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            path_ = folder / TempName(::getpid());
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd_ >= 0) {
                return;
            }
            if (errno != EEXIST) {
                ThrowErrno(errno, "cannot create a file in " + folder.string());
            }
        }
        ThrowErrno(EEXIST, "no free name for a file in " + folder.string());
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

    // False when the process may not give the file this owner and group: only root may give a
    // file away, and others may only choose a group they belong to.
    bool TakeOwnerAndGroup(uid_t owner, gid_t group) {
        struct stat status {};
        if (::fstat(fd_, &status) != 0) {
            ThrowErrno(errno, "cannot examine " + path_.string());
        }
        if (status.st_uid == owner && status.st_gid == group) {
            return true;
        }
        if (::fchown(fd_, status.st_uid == owner ? static_cast<uid_t>(-1) : owner,
                     status.st_gid == group ? static_cast<gid_t>(-1) : group) == 0) {
            return true;
        }
        if (errno == EPERM || errno == EINVAL) {
            return false;
        }
        ThrowErrno(errno, "cannot set the owner of " + path_.string());
    }

    void SetMode(mode_t mode) {
        if (::fchmod(fd_, mode) != 0) {
            ThrowErrno(errno, "cannot set the permissions of " + path_.string());
        }
    }

    // The file's stamp as written, once its content is on the disk.
    FileStamp FlushAndClose() {
        if (::fsync(fd_) != 0) {
            ThrowErrno(errno, "cannot flush " + path_.string());
        }
        const FileStamp written = StampOf(fd_);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            ThrowErrno(errno, "cannot close " + path_.string());
        }
        return written;
    }

    // False, with the target unchanged, when the file system refuses to rename over it: a file
    // mounted onto its place, a network file system that renames no open file.
    bool RenameOver(const fs::path& target, const std::optional<FileStamp>& unchangedSince) {
        // A change that another program makes in the instant between this look and the rename
        // is lost all the same; a read and a write of the whole file are too long to leave open.
        if (unchangedSince && StampOf(target.string()) != *unchangedSince) {
            throw FileChangedMeanwhile(target.string());
        }
        if (::rename(path_.c_str(), target.c_str()) != 0) {
            const int error = errno;
            if (error == EBUSY || error == EXDEV || error == EPERM || error == EACCES ||
                error == ENOSYS || error == EOPNOTSUPP) {
                return false;
            }
            ThrowErrno(error, "cannot replace " + target.string());
        }
        committed_ = true;
        return true;
    }

private:
    fs::path path_;
    int fd_ = -1;
    bool committed_ = false;
};

// The stamp of the new file as written; nothing, with nothing changed, when a new file could not
// stand in for the old one: no file may be made in its folder, the new one cannot have the old
// one's owner, group, access control list or extended attributes, or it cannot be renamed over
// the old one.
std::optional<FileStamp> ReplaceThroughTempFile(const fs::path& target,
                                                const std::optional<ExistingFile>& existing,
                                                const FileContent& content,
                                                const std::optional<FileStamp>& unchangedSince,
                                                mode_t newFileMode) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    RemoveTempFilesOfEndedProcesses(folder);
    std::optional<TempFile> temp;
    try {
        temp.emplace(folder, existing ? 0600 : newFileMode);
    } catch (const std::system_error& e) {
        const int error = e.code().value();
        if (existing && (error == EACCES || error == EPERM)) {
            return std::nullopt;
        }
        throw;
    }
    if (existing) {
        // The owner first: a change of owner clears the set-id bits that the mode then sets.
        if (!temp->TakeOwnerAndGroup(existing->owner, existing->group)) {
            return std::nullopt;
        }
        temp->SetMode(existing->mode);
        if (!CarryOverAttributes(target.string(), temp->fd())) {
            return std::nullopt;
        }
    }
    content.WriteTo(temp->fd());
    const FileStamp written = temp->FlushAndClose();
    if (!temp->RenameOver(target, unchangedSince)) {
        // A new file, where none was before, has nothing to be written in place of.
        if (!existing) {
            ThrowErrno(EBUSY, "cannot create " + target.string());
        }
        return std::nullopt;
    }
    TryToFlushFolder(folder);
    return written;
}

}  // namespace

FileStamp ReplaceFileAtomically(const std::string& path, const FileContent& content,
                                const std::optional<FileStamp>& unchangedSince,
                                mode_t newFileMode) {
    if (path.empty()) {
        ThrowErrno(ENOENT, "no file name");
    }
    const fs::path target = FinalTarget(path, newFileMode);
    // A missing folder on the way makes the temporary file fail with ENOENT, so only a missing
    // file in an existing folder is created.
    const std::optional<ExistingFile> existing = InspectExisting(target);
    // A new file renamed over one of its names would part it from its other hard links.
    // The file written in place must be the one checked: in a folder that others may write, it
    // may have been swapped for another since.
    const auto inPlace = [&] {
        return WriteInPlace(target, content.Whole(), unchangedSince.value_or(existing->stamp));
    };
    std::optional<FileStamp> written;
    if (!existing || existing->links == 1) {
        written = ReplaceThroughTempFile(target, existing, content, unchangedSince, newFileMode);
    }
    if (written) {
        // The rename itself changes the file's status time, so the file is known by what a
        // write changes: another program that wrote it since, or put another file in its
        // place, has changed its identity, size or time of last write. As with every stamp, a
        // write of the same size within the same tick of the file system's clock goes unseen.
        const FileStamp now = StampOf(path);
        written = SameContent(now, *written) ? now : FileStamp{};
    } else {
        written = inPlace();
    }
    RemoveCopiesOfEarlierWrites(path);
    return *written;
}

FileStamp ReplaceFileAtomically(const std::string& path, std::string_view content,
                                const std::optional<FileStamp>& unchangedSince,
                                mode_t newFileMode) {
    return ReplaceFileAtomically(path, ByteContent(content), unchangedSince, newFileMode);
}

mode_t NewFileModeFor(const std::string& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_mode & 0666 : 0600;
}

}  // namespace kanadex
