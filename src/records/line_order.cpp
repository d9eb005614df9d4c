#include "records/line_order.h"

#include "platform/collation.h"

namespace kanadex {

std::size_t InsertPosition(const LineList& lines, std::string_view newLine) {
    CollationPivot pivot(newLine);
    std::size_t at = 0;
    for (const std::string_view line : lines) {
        if (pivot.Compare(line) > 0) {
            break;
        }
        ++at;
    }
    return at;
}

}  // namespace kanadex
