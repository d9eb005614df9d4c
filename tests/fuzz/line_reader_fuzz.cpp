// Any bytes as a data file: every block size reads the same lines, the lines the rules give,
// and saving them and loading again gives them again.
#include "fuzz/fuzz_check.h"
#include "platform/line_reader.h"
#include "records/data_file.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

using kanadex::LineList;
using kanadex::fuzz::Check;

namespace {

// The rules, plainly: a line ends at CR LF or a lone CR, the first Ctrl-Z ends the file, and a
// line end at the very end starts no further line.
LineList ExpectedLines(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\x1A'));
    LineList lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r') {
            line += bytes[i];
            continue;
        }
        lines.push_back(line);
        line.clear();
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

LineList ReadWithBlocks(const std::string& path, std::size_t blockSize) {
    kanadex::LineReader reader(path, blockSize);
    LineList lines;
    reader.ForEachLine([&lines](std::string_view line) { lines.push_back(line); });
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = kanadex::fuzz::ScratchFolder() + "/data.txt";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const LineList expected = ExpectedLines(bytes);
    for (const std::size_t blockSize : {1, 2, 3, 7, 64, 4096}) {
        Check(ReadWithBlocks(path, blockSize) == expected, "the lines at every block size");
    }
    LineList lines;
    kanadex::LoadAllLines(path, lines);
    Check(lines == expected, "the lines of a load");
    kanadex::SaveAllLines(path, lines);
    LineList again;
    kanadex::LoadAllLines(path, again);
    Check(again == lines, "saved lines load again");
    return 0;
}
