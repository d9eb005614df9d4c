#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kanadex {

// Reads the lines of a text file as fast as the file can be read: large blocks, and each line a
// view into its block; only a line that runs over the end of a block is copied, to join its
// parts. A line ends at CR LF or at a CR alone, while a LF alone is an ordinary byte; reading
// stops at the first Ctrl-Z. A line end at the very end starts no further line. The file is open
// while the reader lives. OS errors come as std::system_error carrying errno.
class LineReader {
public:
    static constexpr std::size_t kDefaultBlockSize = std::size_t{1} << 20;

    explicit LineReader(const std::string& path, std::size_t blockSize = kDefaultBlockSize);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its end, valid until the next call; false when no line is left.
    bool Next(std::string_view& line);

private:
    void ReadBlock();

    std::size_t blockSize_;
    std::unique_ptr<char[]> block_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;        // the physical end or a Ctrl-Z was reached
    bool lfMayFollow_ = false;  // the last block ended with a CR, so a LF may open the next one
    std::string joined_;        // the parts of a line that runs over the end of a block
    int fd_;
};

}  // namespace kanadex
