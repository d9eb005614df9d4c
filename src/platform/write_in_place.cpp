#include "platform/write_in_place.h"

#include "platform/file_io.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kanadex {
namespace {

namespace fs = std::filesystem;

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    ThrowErrno(ENOENT, "no home folder");
}

// The copy may hold a private address book, so its folder is the user's alone.
void MakeCacheFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        ThrowErrno(errno, "cannot make the folder " + folder.string());
    }
}

// The old content of a file, kept in the cache folder under the file's name, the process id and
// a number, so that no earlier copy is ever overwritten.
class CacheCopy {
public:
    CacheCopy(const fs::path& file, std::string_view content) {
        const fs::path folder = CacheFolder();
        MakeCacheFolder(folder);
        // Room for the additions within the file system's 255 bytes of a name.
        const std::string name =
            file.filename().string().substr(0, 200) + "." + std::to_string(::getpid()) + ".";
        int fd = -1;
        for (int number = 1; fd < 0; ++number) {
            path_ = folder / (name + std::to_string(number));
            fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && (errno != EEXIST || number == 1000)) {
                ThrowErrno(errno, "cannot keep a copy of " + file.string());
            }
        }
        try {
            WriteAll(fd, content);
            if (::fsync(fd) != 0) {
                ThrowErrno(errno, "cannot flush " + path_.string());
            }
        } catch (...) {
            ::close(fd);
            Remove();
            throw;
        }
        if (::close(fd) != 0) {
            const int error = errno;
            Remove();
            ThrowErrno(error, "cannot close " + path_.string());
        }
    }

    void Remove() { ::unlink(path_.c_str()); }

private:
    fs::path path_;
};

void OverwriteAndFlush(int fd, const FileContent& content) {
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        ThrowErrno(errno, "cannot seek");
    }
    content.WriteTo(fd);
    // The content ends where the writing stopped.
    const off_t size = ::lseek(fd, 0, SEEK_CUR);
    if (size < 0) {
        ThrowErrno(errno, "cannot seek");
    }
    if (::ftruncate(fd, size) != 0) {
        ThrowErrno(errno, "cannot cut");
    }
    if (::fsync(fd) != 0) {
        ThrowErrno(errno, "cannot flush");
    }
}

}  // namespace

std::string CacheFolder() {
    // Only an absolute $XDG_CACHE_HOME counts; a relative one is to be ignored.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
        return std::string(cache) + "/kanadex";
    }
    return HomeFolder() + "/.cache/kanadex";
}

void WriteInPlace(const std::string& path, const FileContent& content) {
    // The file is flushed before it is closed, so a late close error tells nothing new.
    const FileDescriptor file(OpenRegularFile(path, O_RDWR));
    const std::string old = ReadAll(file.get());
    CacheCopy copy(path, old);
    try {
        OverwriteAndFlush(file.get(), content);
    } catch (const std::system_error&) {
        bool restored = true;
        try {
            OverwriteAndFlush(file.get(), ByteContent(old));
        } catch (const std::system_error&) {
            // The copy is now the only whole old content; the first cause is the one to report.
            restored = false;
        }
        if (restored) {
            copy.Remove();
        }
        throw;
    }
    copy.Remove();
}

}  // namespace kanadex
