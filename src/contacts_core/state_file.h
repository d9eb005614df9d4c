#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kanadex {

// What the program keeps about a data file beside it and never in it: one state file per data
// file and kind in $XDG_STATE_HOME/kanadex (else ~/.local/state/kanadex), named after the data
// file and a checksum of its full path, with kind as its suffix (".identities").
std::string StateFilePath(const std::string& dataFile, std::string_view kind);

// The bytes of a state file; none when there is none. One that cannot be read throws
// EInOutError naming it.
std::optional<std::string> LoadStateFile(const std::string& path);
// The state tells whom the user knows: the folder is made 0700 and the file 0600 as needed,
// and the file is replaced crash-safe. Throws EInOutError naming what failed.
void SaveStateFile(const std::string& path, std::string_view content);

// A state file is lines of fields with tabs between them; each field is one line of text with
// its backslashes, tabs and line breaks escaped.
std::string StateField(std::string_view text);
// The fields of a state line, unescaped.
std::vector<std::string> StateFields(std::string_view line);
// The lines of a state file, without their line ends.
std::vector<std::string_view> StateLines(std::string_view bytes);

}  // namespace kanadex
