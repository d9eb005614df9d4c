#pragma once

#include "records/line_list.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace kanadex {

// A data file that cannot be opened, read or written. what() is the message shown to the user
// (UTF-8); errorCode() is the OS error number of the cause; file() the file's name, in the
// file system's encoding.
class EInOutError : public std::runtime_error {
public:
    EInOutError(const std::string& message, int errorCode, std::string file = {});
    int errorCode() const noexcept { return errorCode_; }
    const std::string& file() const noexcept { return file_; }

private:
    int errorCode_;
    std::string file_;
};

// File names are in the file system's own encoding. Lines end at CR LF or a lone CR, reading
// stops at the first Ctrl-Z; every written line ends in CR LF. Only a regular file is loaded or
// saved: a FIFO or a device is refused with a message that names it.

// Keeps the lines whose field 1 is exactly key, in file order.
void LoadKeyLines(const std::string& file, std::string_view key, LineList& list);
// The lines of two keys in one pass over the file, as the first page and its header need them.
void LoadKeyLines(const std::string& file, std::string_view key, LineList& list,
                  std::string_view otherKey, LineList& otherList);
void LoadAllLines(const std::string& file, LineList& list);
// The file always holds either its old content or the whole new one.
void SaveAllLines(const std::string& file, const LineList& list);

// The same error with the file's name before its message, for where the data file is not the
// one file in question.
EInOutError WithFileName(const std::string& file, const EInOutError& error);

// Any other file of the user's (contacts coming in or going out), whole; the messages are those
// above, after the file's name.
std::string LoadFileBytes(const std::string& file);
// Crash-safe as SaveAllLines.
void SaveFileBytes(const std::string& file, std::string_view bytes);

}  // namespace kanadex
