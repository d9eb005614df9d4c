// Any line: its seven fields compose a line whose fields are the same, and which is the line
// itself when it had seven; any memo field: its lines joined and split again are its lines.
#include "fuzz/fuzz_check.h"
#include "records/record_line.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using kanadex::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> fields;
    for (int n = 1; n <= 7; ++n) {
        fields.push_back(kanadex::GetField(line, n));
        Check(fields.back().find(',') == std::string::npos, "a field holds no comma");
    }
    const std::string composed = kanadex::ComposeLine(fields[0], fields[1], fields[2], fields[3],
                                                      fields[4], fields[5], fields[6]);
    for (int n = 1; n <= 7; ++n) {
        Check(kanadex::GetField(composed, n) == fields[n - 1], "a composed field reads back");
    }
    if (std::count(line.begin(), line.end(), ',') == 6) {
        Check(composed == line, "a line of seven fields composes again");
    }

    const std::vector<std::string> memo = kanadex::MemoLinesFromField(line);
    Check(!memo.empty(), "a memo field has a line");
    const std::string joined = kanadex::MemoFieldFromLines(memo);
    Check(kanadex::MemoLinesFromField(joined) == memo, "memo lines join and split again");
    Check(joined.size() == line.size(), "joining changes only the tag's letter case");
    return 0;
}
