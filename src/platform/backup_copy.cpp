#include "platform/backup_copy.h"

#include "platform/checksum.h"
#include "platform/file_io.h"
#include "platform/replace_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace kanadex {
namespace {

namespace fs = std::filesystem;

// A copy is named <file name>.<path>.<size>-<sum>.<pid>.<number>: the file's name, cut to leave
// room within the file system's 255 bytes; a checksum of its full path, since files of one name
// live in many folders; the size and a checksum of the new content; the writing process and a
// number, so that no copy is ever overwritten. While it is written it bears ".part-" in front.
constexpr std::size_t kNameRoom = 150;
constexpr std::string_view kPartPrefix = ".part-";

// The same file under every name that leads to it through linked folders.
std::string FullPath(const std::string& file) {
    std::error_code error;
    const fs::path full = fs::weakly_canonical(fs::absolute(file, error), error);
    return error ? file : full.string();
}

// What every copy of file begins with.
std::string CopyPrefix(const std::string& file) {
    const std::string full = FullPath(file);
    return fs::path(full).filename().string().substr(0, kNameRoom) + "." + Hex16(Checksum(full)) +
           ".";
}

struct CopyName {
    std::int64_t newSize = 0;
    std::uint64_t newSum = 0;
    pid_t pid = 0;
};

// The parts after CopyPrefix; nothing when rest is no copy's name.
std::optional<CopyName> ParseCopyName(std::string_view rest) {
    CopyName name;
    const char* at = rest.data();
    const char* end = rest.data() + rest.size();
    const auto take = [&](auto& value, char after, int base) {
        const auto result = std::from_chars(at, end, value, base);
        if (result.ec != std::errc() || result.ptr == end || *result.ptr != after) {
            return false;
        }
        at = result.ptr + 1;
        return true;
    };
    if (!take(name.newSize, '-', 10) || !take(name.newSum, '.', 16) || !take(name.pid, '.', 10)) {
        return std::nullopt;
    }
    int number = 0;
    const auto last = std::from_chars(at, end, number);
    if (last.ec != std::errc() || last.ptr != end) {
        return std::nullopt;
    }
    return name;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    throw CacheFolderUnusable("~/.cache/kanadex", ENOENT);
}

// A folder that another user owns or may write is theirs to swap a copy in, which a restore
// would then put into the user's file; only the user's own folder is used.
bool IsTrusted(const struct stat& folder) {
    return S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid() &&
           (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The copy may hold a private address book, so its folder is the user's alone.
void MakeCacheFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw CacheFolderUnusable(folder.string(), errno);
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        throw CacheFolderUnusable(folder.string(), errno);
    }
    if (!IsTrusted(status)) {
        throw CacheFolderUnusable(folder.string(), EPERM, true);
    }
}

void FlushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        ThrowErrno(errno, "cannot open the folder " + folder);
    }
    const FileDescriptor closing(fd);
    if (::fsync(fd) != 0) {
        ThrowErrno(errno, "cannot flush the folder " + folder);
    }
}

void WriteFlushed(const std::string& path, std::string_view content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        ThrowErrno(errno, "cannot make " + path);
    }
    try {
        WriteAll(fd, content);
        if (::fsync(fd) != 0) {
            ThrowErrno(errno, "cannot flush " + path);
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) {
        ThrowErrno(errno, "cannot close " + path);
    }
}

std::optional<std::string> ContentOf(const std::string& path) {
    try {
        const FileDescriptor file(OpenRegularFile(path, O_RDONLY));
        return ReadAll(file.get());
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

bool ProcessHasEnded(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Another instance may be writing the file behind its copy right now: only its own process may
// tell what becomes of the copy until it has ended.
bool IsOwnOrEnded(pid_t pid) { return pid == ::getpid() || ProcessHasEnded(pid); }

// Calls onCopy(name, parsed) for each copy of file in the cache folder, and onPart(name, parsed)
// for each piece of one still bearing the part prefix.
template <typename OnCopy, typename OnPart>
void ForEachCopy(const std::string& file, OnCopy onCopy, OnPart onPart) {
    const std::string prefix = CopyPrefix(file);
    std::string folder;
    try {
        folder = CacheFolder();
    } catch (const CacheFolderUnusable&) {
        return;  // no home, so no copies either
    }
    // What lies in a folder that others may write is nothing the user put there.
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !IsTrusted(status)) {
        return;
    }
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string fileName = entry->path().filename().string();
        std::string_view name = fileName;
        const bool part = name.starts_with(kPartPrefix);
        if (part) {
            name.remove_prefix(kPartPrefix.size());
        }
        if (!name.starts_with(prefix)) {
            continue;
        }
        if (const std::optional<CopyName> parsed = ParseCopyName(name.substr(prefix.size()))) {
            if (part) {
                onPart(entry->path().string(), *parsed);
            } else {
                onCopy(entry->path().string(), *parsed);
            }
        }
    }
}

}  // namespace

CacheFolderUnusable::CacheFolderUnusable(const std::string& folder, int error, bool untrusted)
    : std::system_error(error, std::generic_category(), "cannot keep a copy in " + folder),
      folder_(folder),
      untrusted_(untrusted) {}

OldContentInCopy::OldContentInCopy(const std::string& copy, int error)
    : std::system_error(error, std::generic_category(), "the old content is in " + copy),
      copy_(copy) {}

std::string CacheFolder() {
    // Only an absolute $XDG_CACHE_HOME counts; a relative one is to be ignored.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
        return std::string(cache) + "/kanadex";
    }
    return HomeFolder() + "/.cache/kanadex";
}

BackupCopy::BackupCopy(const std::string& file, std::string_view old, std::string_view content) {
    const std::string folder = CacheFolder();
    MakeCacheFolder(folder);
    const std::string name = CopyPrefix(file) + std::to_string(content.size()) + "-" +
                             Hex16(Checksum(content)) + "." + std::to_string(::getpid()) + ".";
    for (int number = 1;; ++number) {
        path_ = folder + "/" + name + std::to_string(number);
        if (::access(path_.c_str(), F_OK) != 0 && errno == ENOENT) {
            break;
        }
        if (number == 1000) {
            ThrowErrno(EEXIST, "no free name for a copy of " + file);
        }
    }
    const std::string part =
        folder + "/" + std::string(kPartPrefix) + fs::path(path_).filename().string();
    try {
        WriteFlushed(part, old);
        if (::rename(part.c_str(), path_.c_str()) != 0) {
            ThrowErrno(errno, "cannot name the copy " + path_);
        }
    } catch (const std::system_error& cause) {
        ::unlink(part.c_str());
        throw CacheFolderUnusable(folder, cause.code().value());
    }
    try {
        FlushFolder(folder);
    } catch (const std::system_error& cause) {
        Remove();
        throw CacheFolderUnusable(folder, cause.code().value());
    }
}

void BackupCopy::Remove() {
    // A removal that the system interrupts is worth a second try; any other failure will fail
    // again, and the copy is then found needless later.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::unlink(path_.c_str()) == 0 || errno == ENOENT) {
            try {
                FlushFolder(fs::path(path_).parent_path().string());
            } catch (const std::system_error&) {
                // A copy that comes back after a crash is found needless then.
            }
            return;
        }
    }
}

std::vector<LeftoverCopy> LeftoverCopies(const std::string& file) {
    std::vector<LeftoverCopy> copies;
    // The file is read only when it has copies: most loads find none, and a data file may be big.
    std::optional<std::string> now;
    bool read = false;
    ForEachCopy(
        file,
        [&](const std::string& path, const CopyName& name) {
            if (!IsOwnOrEnded(name.pid)) {
                return;
            }
            if (!read) {
                now = ContentOf(file);
                read = true;
            }
            bool whole = false;
            if (now) {
                whole = (static_cast<std::int64_t>(now->size()) == name.newSize &&
                         Checksum(*now) == name.newSum) ||
                        ContentOf(path) == now;
            }
            copies.push_back({path, whole});
        },
        [](const std::string&, const CopyName&) {});
    std::sort(copies.begin(), copies.end(), [](const LeftoverCopy& a, const LeftoverCopy& b) {
        std::error_code ignored;
        return fs::last_write_time(a.path, ignored) < fs::last_write_time(b.path, ignored);
    });
    return copies;
}

void RemoveNeedlessCopies(const std::string& file) {
    // LeftoverCopies lists only the copies of this process and of ended ones.
    for (const LeftoverCopy& copy : LeftoverCopies(file)) {
        if (copy.fileIsWhole) {
            ::unlink(copy.path.c_str());
        }
    }
    ForEachCopy(
        file, [](const std::string&, const CopyName&) {},
        [](const std::string& path, const CopyName& name) {
            if (ProcessHasEnded(name.pid)) {
                ::unlink(path.c_str());
            }
        });
}

void RemoveCopiesOfEarlierWrites(const std::string& file) {
    const auto remove = [](const std::string& path, const CopyName& name) {
        if (IsOwnOrEnded(name.pid)) {
            ::unlink(path.c_str());
        }
    };
    ForEachCopy(file, remove, remove);
}

void RestoreFromCopy(const std::string& file, const std::string& copy) {
    const FileDescriptor source(OpenRegularFile(copy, O_RDONLY));
    ReplaceFileAtomically(file, ReadAll(source.get()));
    ::unlink(copy.c_str());
}

}  // namespace kanadex
