#include "records/line_order.h"

#include "platform/collation.h"

#include <string>
#include <utility>

namespace kanadex {
namespace {

// The first line from start on that sorts after the pivot's text, or the end.
std::size_t WalkFrom(CollationPivot& pivot, const LineList& lines, std::size_t start) {
    std::size_t at = start;
    while (at < lines.size() && pivot.Compare(lines[at]) <= 0) {
        ++at;
    }
    return at;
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
