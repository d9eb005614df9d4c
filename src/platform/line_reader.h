#pragma once

#include "platform/file_stamp.h"
#include "platform/line_stops.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kanadex {

// Reads the lines of a text file as fast as the file can be read: large blocks, and each line a
// view into its block; only a line that runs over the end of a block is copied, to join its
// parts. A line ends at CR LF or at a CR alone, while a LF alone is an ordinary byte; reading
// stops at the first Ctrl-Z. A line end at the very end starts no further line. The file is open
// while the reader lives; only a regular file is read (see OpenRegularFile). A file that another
// program holds open for writing is refused with FileBeingWritten where the file system tells
// (a read lease); where it does not, ChangedSinceOpened() tells a write during the read. OS
// errors come as std::system_error carrying errno.
class LineReader {
public:
    // Small enough to stay in the processor's cache between the read and the scan, and to cost a
    // new process few page faults (the allocator keeps it on the heap, see memory_reuse.h); large
    // enough that a big file takes few reads. 1 MiB blocks read more slowly, 64 KiB ones too.
    static constexpr std::size_t kDefaultBlockSize = std::size_t{256} << 10;

    explicit LineReader(const std::string& path, std::size_t blockSize = kDefaultBlockSize);
    // A reader of a part of the file that whole has open, so that the parts of a large file can
    // be read at once: the lines that start from offset from up to offset to, both where a line
    // starts (see NextLineStart), or to the end with kToTheEnd. They are the lines that a reader
    // of the whole file reads there, each part ending where a line ends. whole must outlive it.
    LineReader(const LineReader& whole, std::uint64_t from, std::uint64_t to,
               std::size_t blockSize = kDefaultBlockSize);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    static constexpr std::uint64_t kToTheEnd = UINT64_MAX;

    // Where a line starts after the first line end at or after offset; none where no line end
    // lies in the next few kilobytes, a Ctrl-Z comes first, or the file ends after it.
    std::optional<std::uint64_t> NextLineStart(std::uint64_t offset) const;

    // The file as it was when it was opened.
    const FileStamp& stamp() const { return stamp_; }
    // Whether the file has been written since it was opened; call after the last line.
    bool ChangedSinceOpened() const;
    // Whether the reading ended at a Ctrl-Z, after which nothing of the file counts.
    bool StoppedAtFileStop() const { return fileStopped_; }

    // Calls onLine(std::string_view) with each line, without its end, in file order; the view is
    // valid during the call. Inline, since it runs once for every line of the file.
    template <typename OnLine>
    void ForEachLine(OnLine&& onLine) {
        ForLinesWhile([&onLine](std::string_view line) {
            onLine(line);
            return true;
        });
    }

    // As ForEachLine, but stops after a line for which onLine returns false, so that a file can
    // be read a piece at a time; the next call goes on with the next line. Returns false once the
    // file has no further line.
    template <typename OnLine>
    bool ForLinesWhile(OnLine&& onLine) {
        std::string_view line;
        while (NextAcrossBlocks(line)) {
            if (!onLine(line)) {
                return true;
            }
            // The lines that lie whole in the rest of the block, found a window of bytes at a
            // time with the position in a register; the block's last bytes, less than a window,
            // are left to NextAcrossBlocks.
            const char* const block = block_.get();
            const char* const end = block + end_;
            const char* next = block + pos_;
            for (const char* window = next; static_cast<std::size_t>(end - window) >= kStopWindow;
                 window += kStopWindow) {
                for (std::uint64_t stops = LineStopsIn(window); stops != 0; stops &= stops - 1) {
                    const char* const stop = window + std::countr_zero(stops);
                    if (*stop == kFileStop) {
                        // The file ends here: what lies before the Ctrl-Z is its last line.
                        end_ = static_cast<std::size_t>(stop - block);
                        ended_ = true;
                        fileStopped_ = true;
                        break;
                    }
                    const std::string_view whole(next, static_cast<std::size_t>(stop - next));
                    next = stop + 1;
                    if (next == end) {
                        lfMayFollow_ = true;
                    } else if (*next == '\n') {
                        ++next;
                    }
                    if (!onLine(whole)) {
                        pos_ = static_cast<std::size_t>(next - block);
                        return true;
                    }
                }
                if (ended_) {
                    break;
                }
            }
            pos_ = static_cast<std::size_t>(next - block);
        }
        return false;
    }

    // For a caller that keeps the file's bytes in memory of its own and ends its lines as
    // ForEachLine does: reads the next bytes of the file into memory, at most size of them, and
    // returns how many, 0 once the file or a Ctrl-Z has ended. Not to be mixed with reading
    // lines.
    std::size_t ReadInto(char* memory, std::size_t size);

private:
    // The next line from the reading position on, reading further blocks as needed and joining
    // a line that runs over a block's end; false at the end of the file.
    bool NextAcrossBlocks(std::string_view& line);
    void ReadBlock();
    void SkipLineFeed();

    // At most size bytes of the file from offset_ on, fewer at limit_; the count read.
    std::size_t ReadAt(char* memory, std::size_t size);

    std::size_t blockSize_;
    std::unique_ptr<char[]> block_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;        // the physical end or a Ctrl-Z was reached
    bool fileStopped_ = false;  // a Ctrl-Z was reached
    bool lfMayFollow_ = false;  // the last block ended with a CR, so a LF may open the next one
    std::string joined_;        // the parts of a line that runs over the end of a block
    int fd_;
    bool ownsFile_ = true;  // a part's file is its whole reader's
    std::uint64_t offset_ = 0;
    std::uint64_t limit_ = kToTheEnd;
    FileStamp stamp_;
};

}  // namespace kanadex
