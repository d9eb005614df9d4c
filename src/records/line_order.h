#pragma once

#include "records/data_file.h"

#include <cstddef>
#include <string_view>

namespace kanadex {

// Where a new line goes among all the lines of a file, header lines and other keys included:
// before the first line that sorts after it in the user's collation, or at the end. A line equal
// to it does not stop the walk, so a file in order stays in order.
std::size_t InsertPosition(const LineList& lines, std::string_view newLine);

}  // namespace kanadex
