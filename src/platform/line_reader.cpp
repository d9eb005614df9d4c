#include "platform/line_reader.h"

#include "platform/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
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

// At most size bytes of the file from offset on; the count read, 0 at the end.
std::size_t ReadFileAt(int fd, char* memory, std::size_t size, std::uint64_t offset) {
    ssize_t count;
    do {
        count = ::pread(fd, memory, size, static_cast<off_t>(offset));
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot read");
    }
    return static_cast<std::size_t>(count);
}

}  // namespace

LineReader::LineReader(const std::string& path, std::size_t blockSize)
    : blockSize_(blockSize), block_(std::make_unique_for_overwrite<char[]>(blockSize)) {
    fd_ = OpenRegularFile(path, O_RDONLY);
    RefuseWhileOpenForWriting(fd_, path);
    stamp_ = StampOf(fd_);
}

LineReader::LineReader(const LineReader& whole, std::uint64_t from, std::uint64_t to,
                       std::size_t blockSize)
    : blockSize_(blockSize),
      block_(std::make_unique_for_overwrite<char[]>(blockSize)),
      fd_(whole.fd_),
      ownsFile_(false),
      offset_(from),
      limit_(std::max(from, to)),
      stamp_(whole.stamp_) {}

bool LineReader::ChangedSinceOpened() const { return StampOf(fd_) != stamp_; }

LineReader::~LineReader() {
    if (ownsFile_) {
        ::close(fd_);
    }
}

std::optional<std::uint64_t> LineReader::NextLineStart(std::uint64_t offset) const {
    // A line of a data file is a few hundred bytes at most; one byte more tells whether a LF
    // follows a CR at the end.
    constexpr std::size_t kLookAhead = std::size_t{16} << 10;
    char bytes[kLookAhead + 1];
    const char* const end = bytes + ReadFileAt(fd_, bytes, sizeof bytes, offset);
    const char* const lookEnd = std::min<const char*>(end, bytes + kLookAhead);
    const char* const stop = FindLineStop(bytes, lookEnd);
    if (stop == lookEnd || *stop == kFileStop) {
        return std::nullopt;
    }
    const char* start = stop + 1;
    if (start != end && *start == '\n') {
        ++start;
    }
    if (start == end) {
        return std::nullopt;
    }
    return offset + static_cast<std::uint64_t>(start - bytes);
}

std::size_t LineReader::ReadAt(char* memory, std::size_t size) {
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, limit_ - offset_));
    if (size == 0) {
        return 0;
    }
    const std::size_t count = ReadFileAt(fd_, memory, size, offset_);
    offset_ += count;
    return count;
}

void LineReader::ReadBlock() {
    const std::size_t count = ReadAt(block_.get(), blockSize_);
    pos_ = 0;
    end_ = count;
    // A Ctrl-Z in the block is found by the scan for line ends, which stops the reading there.
    ended_ = count == 0;
    if (lfMayFollow_ && end_ > 0 && block_[0] == '\n') {
        pos_ = 1;
    }
    lfMayFollow_ = false;
}

std::size_t LineReader::ReadInto(char* memory, std::size_t size) {
    if (ended_) {
        return 0;
    }
    const std::size_t count = ReadAt(memory, size);
    if (const void* ctrlZ = std::memchr(memory, kFileStop, count)) {
        ended_ = true;
        fileStopped_ = true;
        return static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - memory);
    }
    ended_ = count == 0;
    return count;
}

void LineReader::SkipLineFeed() {
    if (pos_ < end_) {
        pos_ += block_[pos_] == '\n' ? 1 : 0;
    } else {
        lfMayFollow_ = true;
    }
}

bool LineReader::NextAcrossBlocks(std::string_view& line) {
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
        const char* start = block_.get() + pos_;
        const char* const end = block_.get() + end_;
        const char* const stop = FindLineStop(start, end);
        if (stop == end || *stop == kFileStop) {
            if (stop != end) {
                end_ = static_cast<std::size_t>(stop - block_.get());
                ended_ = true;
                fileStopped_ = true;
            }
            joined_.append(start, static_cast<std::size_t>(stop - start));
            pos_ = end_;
            continue;
        }
        const auto length = static_cast<std::size_t>(stop - start);
        pos_ += length + 1;
        SkipLineFeed();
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
