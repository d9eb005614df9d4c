#pragma once

#include <string_view>

namespace kanadex {

// Starts the external editor on a data file and does not wait for it; both paths are CP932
// bytes, and a data file named without a folder is the one beside the program. The file reaches the editor as its one argument, whole, whatever blanks or shell
// characters either path holds. When the editor cannot be started (an empty path, a missing
// program, one that cannot run, such as the default "notepad.exe" on a machine without it), the
// desktop opens the file in its own application for it instead. Nothing is reported either way.
void StartEditor(std::string_view editorPath, std::string_view dataFile);

}  // namespace kanadex
