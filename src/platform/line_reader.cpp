#include "platform/line_reader.h"

#include "platform/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kanadex {
namespace {

// An editor that saves by writing the file in place holds it open for writing while it does;
// what is read meanwhile may be half of the new content, and a save made of it would drop the
// rest. The kernel grants a read lease only while nobody has the file open for writing. The
// lease is given back at once: it is a question, not a lock. Were the file opened for writing in
// that moment, the kernel would signal the lease's end with SIGIO, which ends a process, so the
// signal asked for is SIGURG, which is ignored unless handled. Where leases are refused (a file
// of another owner, a network file system) the stamp taken at the open tells a write later.
void RefuseWhileOpenForWriting(int fd, const std::string& path) {
    if (::fcntl(fd, F_SETSIG, SIGURG) != 0) {
        return;
    }
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
        if (errno == EAGAIN) {
            ::close(fd);
            throw FileBeingWritten(path);
        }
        return;
    }
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
}

}  // namespace

LineReader::LineReader(const std::string& path, std::size_t blockSize)
    : blockSize_(blockSize), block_(std::make_unique_for_overwrite<char[]>(blockSize)) {
    fd_ = OpenRegularFile(path, O_RDONLY);
    RefuseWhileOpenForWriting(fd_, path);
    stamp_ = StampOf(fd_);
}

LineReader::~LineReader() { ::close(fd_); }

bool LineReader::ChangedSinceOpened() const { return StampOf(fd_) != stamp_; }

void LineReader::ReadBlock() {
    ssize_t count;
    do {
        count = ::read(fd_, block_.get(), blockSize_);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot read");
    }
    pos_ = 0;
    end_ = static_cast<std::size_t>(count);
    ended_ = count == 0;
    // Nothing after a Ctrl-Z counts: the block ends there, and so does the file.
    if (const void* stop = std::memchr(block_.get(), '\x1A', end_)) {
        end_ = static_cast<std::size_t>(static_cast<const char*>(stop) - block_.get());
        ended_ = true;
    }
    if (lfMayFollow_ && end_ > 0 && block_[0] == '\n') {
        pos_ = 1;
    }
    lfMayFollow_ = false;
}

bool LineReader::NextLine(std::string_view& line) {
    joined_.clear();
    for (;;) {
        if (pos_ == end_) {
            if (!ended_) {
                ReadBlock();
                continue;
            }
            // joined_ holds the bytes of an unfinished line; with none, the file ended right
            // after a line end, which starts no further line.
            if (joined_.empty()) {
                return false;
            }
            line = joined_;
            return true;
        }
        const char* const start = block_.get() + pos_;
        const auto* const cr = static_cast<const char*>(std::memchr(start, '\r', end_ - pos_));
        if (cr == nullptr) {
            joined_.append(start, end_ - pos_);
            pos_ = end_;
            continue;
        }
        const auto length = static_cast<std::size_t>(cr - start);
        pos_ += length + 1;
        if (pos_ < end_) {
            pos_ += block_[pos_] == '\n' ? 1 : 0;
        } else {
            lfMayFollow_ = true;
        }
        if (joined_.empty()) {
            line = std::string_view(start, length);
        } else {
            joined_.append(start, length);
            line = joined_;
        }
        return true;
    }
}

}  // namespace kanadex
