#pragma once

#include "platform/file_stamp.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace kanadex {

// Reads the lines of a text file in large blocks, each line a view into its block; only a line
// that runs over the end of a block is copied, to join its parts. A line ends at CR LF or at a
// CR alone, while a LF alone is an ordinary byte; reading stops at the first Ctrl-Z. A line end
// at the very end starts no further line. The file is open while the reader lives; only a
// regular file is read (see OpenRegularFile). A file that another program holds open for writing
// is refused with FileBeingWritten where the file system tells (a read lease); where it does
// not, ChangedSinceOpened() tells a write during the read. OS errors come as std::system_error
// carrying errno.
class LineReader {
public:
    // Large enough that a big file takes few reads, small enough to stay in the processor's
    // cache between the read and the scan.
    static constexpr std::size_t kDefaultBlockSize = std::size_t{256} << 10;

    explicit LineReader(const std::string& path, std::size_t blockSize = kDefaultBlockSize);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The file as it was when it was opened.
    const FileStamp& stamp() const { return stamp_; }
    // Whether the file has been written since it was opened; call after the last line.
    bool ChangedSinceOpened() const;

    // Calls onLine(std::string_view) with each line, without its end, in file order; the view is
    // valid during the call.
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
        while (NextLine(line)) {
            if (!onLine(line)) {
                return true;
            }
            // The lines that lie whole in the rest of the block, each without a call; a line
            // that runs over the block's end, or a CR that ends it, is left to NextLine.
            const char* const block = block_.get();
            while (pos_ < end_) {
                const char* const start = block + pos_;
                const auto* const cr = static_cast<const char*>(std::memchr(start, '\r', end_ - pos_));
                if (cr == nullptr || cr + 1 == block + end_) {
                    break;
                }
                pos_ = static_cast<std::size_t>(cr + (cr[1] == '\n' ? 2 : 1) - block);
                if (!onLine(std::string_view(start, static_cast<std::size_t>(cr - start)))) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    // The next line, reading further blocks as needed and joining a line that runs over a
    // block's end; false at the end of the file.
    bool NextLine(std::string_view& line);
    void ReadBlock();

    std::size_t blockSize_;
    std::unique_ptr<char[]> block_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;        // the physical end or a Ctrl-Z was reached
    bool lfMayFollow_ = false;  // the last block ended with a CR, so a LF may open the next one
    std::string joined_;        // the parts of a line that runs over the end of a block
    int fd_;
    FileStamp stamp_;
};

}  // namespace kanadex
