#include "records/line_order.h"

#include "platform/collation.h"

namespace kanadex {

std::size_t InsertPosition(const LineList& lines, std::string_view newLine) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (AnsiCompareStr(lines[i], newLine) > 0) {
            return i;
        }
    }
    return lines.size();
}

}  // namespace kanadex
