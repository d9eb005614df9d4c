// Preloaded into a process, makes one kind of file call fail for the files under one folder:
//   KANADEX_FAULT_FOLDER  the folder (absolute; the folder itself counts as under it)
//   KANADEX_FAULT_CALL    open, read, write, fsync, close, fchmod, rename or unlink
//   KANADEX_FAULT_NTH     the call that fails, from 1; only that one
//   KANADEX_FAULT_AFTER   for write instead: the bytes that may still be written; the write that
//                         crosses the limit is cut short there, and every later one fails (or,
//                         with the error number 0, kills the process)
//   KANADEX_FAULT_ERRNO   the error number; 0 kills the process with SIGKILL at that call
//   KANADEX_FAULT_APPEND  instead of a failure: "<file>:<text>", another program appends text
//                         to file just before that call, which then goes through
// Calls under the folder are counted and the descriptors opened there remembered; the others
// pass unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMaxFds = 4096;

struct Fault {
    const char* folder = nullptr;
    const char* call = "";
    long nth = 0;
    long after = -1;
    int error = 0;
    const char* append = nullptr;
    long calls = 0;
    bool fdUnder[kMaxFds] = {};
};

Fault& TheFault() {
    static Fault fault = [] {
        Fault f;
        f.folder = std::getenv("KANADEX_FAULT_FOLDER");
        if (const char* call = std::getenv("KANADEX_FAULT_CALL")) {
            f.call = call;
        }
        if (const char* nth = std::getenv("KANADEX_FAULT_NTH")) {
            f.nth = std::atol(nth);
        }
        if (const char* after = std::getenv("KANADEX_FAULT_AFTER")) {
            f.after = std::atol(after);
        }
        if (const char* error = std::getenv("KANADEX_FAULT_ERRNO")) {
            f.error = std::atoi(error);
        }
        f.append = std::getenv("KANADEX_FAULT_APPEND");
        return f;
    }();
    return fault;
}

bool PathUnder(const char* path) {
    const char* folder = TheFault().folder;
    if (folder == nullptr || path == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(folder);
    return std::strncmp(path, folder, length) == 0 && (path[length] == '\0' || path[length] == '/');
}

bool FdUnder(int fd) { return fd >= 0 && fd < kMaxFds && TheFault().fdUnder[fd]; }

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The write of another program, by the calls underneath this shim, so that it is not counted.
void AppendAsAnotherProgram(const char* request) {
    const char* colon = std::strchr(request, ':');
    if (colon == nullptr) {
        return;
    }
    char path[4096] = {};
    std::memcpy(path, request, std::min<std::size_t>(colon - request, sizeof path - 1));
    using OpenAtFunction = int (*)(int, const char*, int, ...);
    const int fd = Next<OpenAtFunction>("openat")(AT_FDCWD, path, O_WRONLY | O_APPEND);
    if (fd >= 0) {
        Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, colon + 1, std::strlen(colon + 1));
        Next<int (*)(int)>("close")(fd);
    }
}

// Whether this call, one of the kind under the folder, is the one to fail; sets errno then.
bool Fails(const char* call) {
    Fault& f = TheFault();
    if (std::strcmp(f.call, call) != 0 || f.after >= 0 || ++f.calls != f.nth) {
        return false;
    }
    if (f.append != nullptr) {
        AppendAsAnotherProgram(f.append);
        return false;
    }
    if (f.error == 0) {
        ::kill(::getpid(), SIGKILL);
    }
    errno = f.error;
    return true;
}

int Opened(int fd, const char* path) {
    if (fd >= 0 && fd < kMaxFds) {
        TheFault().fdUnder[fd] = PathUnder(path);
    }
    return fd;
}

mode_t ModeArgument(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

int OpenAt(const char* name, int dirfd, const char* path, int flags, mode_t mode) {
    if (PathUnder(path) && Fails("open")) {
        return -1;
    }
    using OpenAtFunction = int (*)(int, const char*, int, ...);
    return Opened(Next<OpenAtFunction>(name)(dirfd, path, flags, mode), path);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    return OpenAt("openat", AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    return OpenAt("openat64", AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    return OpenAt("openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    return OpenAt("openat64", dirfd, path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t count) {
    if (FdUnder(fd) && Fails("read")) {
        return -1;
    }
    return Next<ssize_t (*)(int, void*, size_t)>("read")(fd, buffer, count);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    Fault& f = TheFault();
    if (FdUnder(fd) && std::strcmp(f.call, "write") == 0 && f.after >= 0) {
        if (f.after == 0) {
            if (f.error == 0) {
                ::kill(::getpid(), SIGKILL);
            }
            errno = f.error;
            return -1;
        }
        count = count < static_cast<size_t>(f.after) ? count : static_cast<size_t>(f.after);
        const ssize_t written =
            Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, buffer, count);
        f.after -= written > 0 ? written : 0;
        return written;
    }
    if (FdUnder(fd) && Fails("write")) {
        return -1;
    }
    return Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, buffer, count);
}

int fsync(int fd) {
    if (FdUnder(fd) && Fails("fsync")) {
        return -1;
    }
    return Next<int (*)(int)>("fsync")(fd);
}

int fchmod(int fd, mode_t mode) {
    if (FdUnder(fd) && Fails("fchmod")) {
        return -1;
    }
    return Next<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

// The descriptor is gone after a failed close too, as the kernel does it.
int close(int fd) {
    const bool fails = FdUnder(fd) && Fails("close");
    const int error = errno;
    if (fd >= 0 && fd < kMaxFds) {
        TheFault().fdUnder[fd] = false;
    }
    const int result = Next<int (*)(int)>("close")(fd);
    if (fails) {
        errno = error;
        return -1;
    }
    return result;
}

int rename(const char* from, const char* to) {
    if ((PathUnder(from) || PathUnder(to)) && Fails("rename")) {
        return -1;
    }
    return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

int unlink(const char* path) {
    if (PathUnder(path) && Fails("unlink")) {
        return -1;
    }
    return Next<int (*)(const char*)>("unlink")(path);
}

}  // extern "C"
