#pragma once

#include <stdexcept>
#include <string_view>

namespace kanadex {

// Neither the editor nor the desktop could open the data file; what() names the editor setting
// (UTF-8).
class EEditorNotStarted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Starts the external editor on a data file and does not wait for it; both paths are CP932
// bytes, and a data file named without a folder is the one beside the program. The editor
// setting is a program path that may hold blanks, or a program followed by its arguments, split
// as a shell splits them (quotes respected) but with no shell run; the data file follows as the
// last argument, whole, whatever blanks or shell characters it holds. When the editor cannot be
// started (an empty setting, a missing program, one that cannot run, such as the default
// "notepad.exe" on a machine without it), the desktop opens the file in its own application for
// it instead; when that fails too, EEditorNotStarted is thrown.
void StartEditor(std::string_view editorPath, std::string_view dataFile);

}  // namespace kanadex
