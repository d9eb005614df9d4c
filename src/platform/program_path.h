#pragma once

#include <string>
#include <string_view>

namespace kanadex {

// The program stores paths as CP932 bytes; the file system takes UTF-8.

// The running program's own full path, in the file system's encoding, since nothing stores it
// and CP932 may not hold it. Throws std::runtime_error when it cannot be found.
std::string ProgramPath();

// For opening a stored path. Never fails: bytes that are not CP932 become U+FFFD, which names a
// file that does not exist.
std::string NativePath(std::string_view cp932Path);

// For storing a path the file system gave. Throws std::runtime_error, its message in UTF-8, when
// the path holds a character that CP932 cannot, since a stored substitute would name another
// file.
std::string Cp932Path(std::string_view nativePath);

}  // namespace kanadex
