#pragma once

#include <string>

namespace kanadex {

// A save of the window that was cut short leaves the data file torn and its old content in a
// copy; the window asks what to do with it, and until then no command reads the file or writes
// it, since the next save would take the copy away. Throws std::runtime_error saying where the
// copy is.
void RefuseTornFile(const std::string& file);

}  // namespace kanadex
