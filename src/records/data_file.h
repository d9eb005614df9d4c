#pragma once

#include "platform/file_stamp.h"
#include "records/line_list.h"

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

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

// The EInOutError for a file operation on file that failed with cause: the message of the
// table, or one of the program's own for causes that the table would misname.
[[noreturn]] void ThrowInOutError(const std::string& file, const std::system_error& cause);

// File names are in the file system's own encoding. Lines end at CR LF or a lone CR, reading
// stops at the first Ctrl-Z; every written line ends in CR LF. Only a regular file is loaded or
// saved: a FIFO or a device is refused with a message that names it. A file that another program
// holds open for writing, or writes while it is read, fails to load: it may be half written.

// Keeps the lines whose field 1 is exactly key, in file order.
void LoadKeyLines(const std::string& file, std::string_view key, LineList& list);
// The lines of two keys in one pass over the file, as the first page and its header need them.
// Returns the file's stamp as it was read.
FileStamp LoadKeyLines(const std::string& file, std::string_view key, LineList& list,
                  std::string_view otherKey, LineList& otherList);
// Returns the file's stamp as it was read.
FileStamp LoadAllLines(const std::string& file, LineList& list);

// Where the lines of one key lie among every line of a file: the index of each line whose field
// 1 is key, in file order. Those are the lines LoadKeyLines keeps.
struct KeyedLines {
    std::string key;
    std::vector<std::size_t> indices;
};

// Every line, and where key's lines lie among them, in one pass.
FileStamp LoadAllLines(const std::string& file, LineList& list, KeyedLines& keyed);
// The file always holds either its old content or the whole new one.
void SaveAllLines(const std::string& file, const LineList& list);

// As ThrowInOutError, for a file other than the data file: the message begins with its name.
[[noreturn]] void ThrowNamedInOutError(const std::string& file, const std::system_error& cause);

// The same error with the file's name before its message, for where the data file is not the
// one file in question.
EInOutError WithFileName(const std::string& file, const EInOutError& error);

// Any other file of the user's (contacts coming in or going out), whole; the messages are those
// above, after the file's name.
std::string LoadFileBytes(const std::string& file);
// Crash-safe as SaveAllLines. A file not there yet is made with newFileMode (see
// NewFileModeFor), less the umask.
void SaveFileBytes(const std::string& file, std::string_view bytes, mode_t newFileMode);

// Changes the lines read from the file; false when there is nothing to write.
using LineChange = std::function<bool(LineList&)>;

// Every change of a data file goes this way: every line is read, change edits them, and they are
// written back, unless change declines. When another program changed the file between the read
// and the write, nothing is written and it all happens again on the file as it now is, so that
// the other program's change is kept; change may then decline (the line it would change is gone).
// Returns whether the file was written; lines holds what was written, or what change declined.
bool ChangeAllLines(const std::string& file, LineList& lines, const LineChange& change);
// The same; written is then the file's stamp right after the write while the file was still the
// one written, a missing file's stamp where that is not known. As long as the file keeps that
// stamp, reading it gives lines: no line the program writes holds a CR or a Ctrl-Z (see
// field_rules.h), and lines read hold neither. keyed.indices are taken in the same pass as the
// read, for the lines as change gets them.
bool ChangeAllLines(const std::string& file, LineList& lines, const LineChange& change,
                    FileStamp& written, KeyedLines& keyed);

}  // namespace kanadex
