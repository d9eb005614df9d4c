#pragma once

#include <string>

namespace kanadex {

// Gives the file open as to the access control list and the extended attributes of the file at
// the path from (a regular file, no link), so that a new file standing in for an old one grants and
// records what the old one did. False when some of them cannot be carried over (the file system of
// to takes none, or the process may not read or set one); to may then hold part of them. Throws
// std::system_error for any other failure.
bool CarryOverAttributes(const std::string& from, int to);

}  // namespace kanadex
