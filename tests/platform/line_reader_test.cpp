#include "platform/line_reader.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace kanadex {
namespace {

using test::TempDir;
using test::WriteBytes;

std::vector<std::string> ReadAll(const std::string& path,
                                 std::size_t blockSize = LineReader::kDefaultBlockSize) {
    LineReader reader(path, blockSize);
    std::vector<std::string> lines;
    reader.ForEachLine([&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

// The lines read a piece at a time, one line per call.
std::vector<std::string> ReadOneAtATime(const std::string& path, std::size_t blockSize) {
    LineReader reader(path, blockSize);
    std::vector<std::string> lines;
    while (reader.ForLinesWhile([&lines](std::string_view line) {
        lines.emplace_back(line);
        return false;
    })) {
    }
    return lines;
}

// Every case is read with blocks so small that each line end, a CR LF included, falls across a
// block boundary somewhere, and with the full block that holds the whole file; whole, and a line
// at a time.
TEST(LineReaderTest, SplitsAtCrLfAndLoneCrAndStopsAtCtrlZ) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"CR LF after every line", "a\r\nbc\r\n", {"a", "bc"}},
        {"no line end at the end", "a\r\nbc", {"a", "bc"}},
        {"lone CR", "a\rbc\r", {"a", "bc"}},
        {"lone LF is a byte", "a\nb\n", {"a\nb\n"}},
        {"LF before CR", "a\n\rb", {"a\n", "b"}},
        {"only a line end", "\r\n", {""}},
        {"only a lone CR", "\r", {""}},
        {"two line ends in a row", "a\r\n\r\nb", {"a", "", "b"}},
        {"CR then CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"CR CR at the end", "a\r\r", {"a", ""}},
        {"Ctrl-Z after a line end", "a\r\n\x1A", {"a"}},
        {"Ctrl-Z inside a line",
         "ab\r\ncd\x1A"
         "ef\r\ngh",
         {"ab", "cd"}},
        {"Ctrl-Z first",
         "\x1A"
         "abc\r\n",
         {}},
        {"Ctrl-Z after a lone CR", "\r\x1A", {""}},
        {"byte order mark is text",
         "\xEF\xBB\xBF"
         "a\r\n",
         {"\xEF\xBB\xBF"
          "a"}},
        {"Shift-JIS second bytes",
         "\x95\x5C\x83\x5C\r\n\x82\x62\x82\x72",
         {"\x95\x5C\x83\x5C", "\x82\x62\x82\x72"}},
    };
    TempDir dir;
    const std::string path = dir.File("lines.txt");
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        for (const std::size_t blockSize : {1, 2, 3, 4, 1 << 20}) {
            SCOPED_TRACE(std::string(c.name) + ", block size " + std::to_string(blockSize));
            EXPECT_EQ(ReadAll(path, blockSize), c.lines);
            EXPECT_EQ(ReadOneAtATime(path, blockSize), c.lines);
        }
    }
}

// What a reader must give, byte by byte: up to the first Ctrl-Z, a CR ends a line and a LF
// right after it belongs to the line end; an unfinished last line is a line.
std::vector<std::string> SplitByteByByte(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r') {
            line += bytes[i];
            continue;
        }
        lines.push_back(std::exchange(line, {}));
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// The reader looks at a file 64 bytes at a time: each kind of line end and a Ctrl-Z at every
// place in two such windows, after lines that end before them in the same window or not, and
// with blocks that end on the window's edge, just after it and elsewhere.
TEST(LineReaderTest, FindsLineEndsAndCtrlZAtEveryPlaceOfAWindow) {
    const std::string stops[] = {"\r", "\r\n", "\x1A", "\r\x1A", "\n\r"};
    const std::string before[] = {"", "xy\r\n", "\r"};
    TempDir dir;
    const std::string path = dir.File("window.txt");
    for (const std::string& start : before) {
        for (std::size_t place = 0; place < 130; ++place) {
            for (const std::string& stop : stops) {
                std::string bytes = start + std::string(place, 'a') + stop + "b\r\n";
                bytes += std::string(70, 'c') + "\r\nd";
                const std::vector<std::string> expected = SplitByteByByte(bytes);
                WriteBytes(path, bytes);
                for (const std::size_t blockSize : {64, 65, 100, 128, 1 << 20}) {
                    SCOPED_TRACE(::testing::PrintToString(bytes) + ", block size " +
                                 std::to_string(blockSize));
                    ASSERT_EQ(ReadAll(path, blockSize), expected);
                    ASSERT_EQ(ReadOneAtATime(path, blockSize), expected);
                }
            }
        }
    }
}

// Many short lines of every kind, so that windows hold several line ends, and a Ctrl-Z near the
// end of a large file.
TEST(LineReaderTest, ReadsManyShortLinesAsSplitByteByByte) {
    std::string bytes;
    for (int i = 0; i < 20000; ++i) {
        bytes += std::string(static_cast<std::size_t>(i % 7), 'a' + static_cast<char>(i % 26));
        bytes += i % 5 == 0 ? "\r" : i % 11 == 0 ? "\n" : "\r\n";
    }
    const std::string ended = bytes + "last\x1A\r\nnot read\r\n";
    TempDir dir;
    const std::string path = dir.File("many.txt");
    for (const std::string& content : {bytes, ended}) {
        WriteBytes(path, content);
        const std::vector<std::string> expected = SplitByteByByte(content);
        for (const std::size_t blockSize : {63, 64, 4096, 1 << 20}) {
            SCOPED_TRACE("block size " + std::to_string(blockSize));
            EXPECT_EQ(ReadAll(path, blockSize), expected);
            EXPECT_EQ(ReadOneAtATime(path, blockSize), expected);
        }
    }
}

TEST(LineReaderTest, ReadsLinesLongerThanABlockWhole) {
    TempDir dir;
    const std::string path = dir.File("long.txt");
    // The first line's CR is the last byte of the first block and its LF the first of the next.
    const std::string first(LineReader::kDefaultBlockSize - 1, 'a');
    const std::string second(2 * LineReader::kDefaultBlockSize + 5, 'b');
    WriteBytes(path, first + "\r\n" + second + "\r\nc");
    EXPECT_EQ(ReadAll(path), (std::vector<std::string>{first, second, "c"}));
}

TEST(LineReaderTest, ReportsTheErrnoOfTheCause) {
    TempDir dir;
    try {
        ReadAll(dir.File("missing.txt"));
        ADD_FAILURE() << "a missing file was read";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ENOENT);
    }
    // A folder opens for reading; only the read fails.
    try {
        ReadAll(dir.path());
        ADD_FAILURE() << "a folder was read";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), EISDIR);
    }
}

}  // namespace
}  // namespace kanadex
