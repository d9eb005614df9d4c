#pragma once

#include "records/data_file.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace kanadex {

// Where a new line goes among all the lines of a file, header lines and other keys included:
// before the first line that sorts after it in the user's collation, or at the end. A line equal
// to it does not stop the walk, so a file in order stays in order.
std::size_t InsertPosition(const LineList& lines, std::string_view newLine);

// The lines with many new ones, each where InsertPosition puts it when they are added one by one
// in collation order. newLines is left in that order and positions says where each went, in
// ascending order.
LineList InsertAllInOrder(const LineList& lines, std::vector<std::string_view>& newLines,
                          std::vector<std::size_t>& positions);

}  // namespace kanadex
