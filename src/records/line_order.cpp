#include "records/line_order.h"

#include "platform/collation.h"
#include "records/record_line.h"

#include <string>
#include <string_view>
#include <utility>

namespace kanadex {
namespace {

// The first line from start on that sorts after the pivot's text, or the end. Lines of one key
// come in runs, and nearly every line before the new line's place has another key than it: the
// order of a run's key and comma against the new line's mostly decides every line of the run at
// once, and only lines it leaves undecided are compared whole.
std::size_t WalkFrom(CollationPivot& pivot, const LineList& lines, std::size_t start) {
    std::string_view head;  // the key and comma of the run at hand, empty for a line without
    std::string_view key;   // the head without its comma
    int headOrder = 0;
    for (std::size_t at = start; at < lines.size(); ++at) {
        const std::string_view line = lines[at];
        if (head.empty() || line.size() < head.size() || !FieldOneIs(line, key)) {
            const std::size_t comma = line.find(',');
            head = comma == std::string_view::npos ? std::string_view()
                                                   : line.substr(0, comma + 1);
            key = line.substr(0, comma);
            headOrder = head.empty() ? 0 : pivot.CompareHead(head);
        }
        const int order = headOrder != 0 ? headOrder : pivot.Compare(line);
        if (order > 0) {
            return at;
        }
    }
    return lines.size();
}

}  // namespace

std::size_t InsertPosition(const LineList& lines, std::string_view newLine) {
    CollationPivot pivot(newLine);
    return WalkFrom(pivot, lines, 0);
}

LineList InsertAllInOrder(const LineList& lines, std::vector<std::string_view>& newLines,
                          std::vector<std::size_t>& positions) {
    // Added one by one in collation order, each new line goes before the first line of the file
    // that sorts after it, since the new lines added before it never do; and that place only
    // moves down the file from one new line to the next. So one walk places them all, where
    // inserting each into the list would move every line after it.
    std::vector<std::u16string> decoded = SortInCollationOrder(newLines);
    LineList merged;
    positions.clear();
    std::size_t next = 0;
    for (std::size_t i = 0; i < newLines.size(); ++i) {
        const std::string_view line = newLines[i];
        CollationPivot pivot(line, std::move(decoded[i]));
        const std::size_t stop = WalkFrom(pivot, lines, next);
        for (; next < stop; ++next) {
            merged.push_back(lines[next]);
        }
        positions.push_back(merged.size());
        merged.push_back(line);
    }
    for (; next < lines.size(); ++next) {
        merged.push_back(lines[next]);
    }
    return merged;
}

}  // namespace kanadex
