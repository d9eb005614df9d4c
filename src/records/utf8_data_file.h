#pragma once

#include "records/line_list.h"

#include <string>
#include <string_view>
#include <vector>

namespace kanadex {

// Most Linux editors save UTF-8. Read as Shift-JIS, such a file shows garbled captions and lists
// nothing, and a record added to it would mix two encodings in one file, so it is recognised
// and not written to until it is converted.

enum class Utf8Form { kNone, kUtf8, kUtf8WithBom };

// What the start of a file says: a UTF-8 byte-order mark, or UTF-8 text with characters of three
// or four bytes (Japanese takes three) and no byte that UTF-8 forbids. Japanese Shift-JIS text is
// almost never such text: most of its first bytes may only stand inside a UTF-8 character, and
// two half-width kana, which may form a UTF-8 character of two bytes, form none of three. A
// character cut off by the end of start counts as whole.
Utf8Form Utf8FormOf(std::string_view start);

// Looks at the first 64 KiB of the file (file system encoding); kNone where it cannot be read.
Utf8Form Utf8FormOfFile(const std::string& path);
// The same for the lines just read from a file, so that it need not be read again.
Utf8Form Utf8FormOfLines(const LineList& lines);

// The message that names the file (file system encoding) and its encoding; UTF-8.
std::string Utf8FileMessage(const std::string& path, Utf8Form form);

struct Utf8Conversion {
    bool converted = false;
    std::string backup;                // where the UTF-8 original was kept
    std::vector<char32_t> unmappable;  // what Shift-JIS cannot hold; nothing is written then
};

// Converts a UTF-8 data file to Shift-JIS in place (crash-safe): the byte-order mark goes, line
// ends become CR LF, and the JIS forms that Linux input gives (〜 and a few more) become the
// code page's own, as when they are typed. The original is first kept beside the file as
// "<name>.utf8", or "<name>.utf8.<n>" when that is taken, with no wider mode than the file's.
// When Shift-JIS cannot hold a character, nothing is written and the characters are listed.
// Throws EInOutError; a file that another program wrote after it was read is left as it is.
Utf8Conversion ConvertToShiftJis(const std::string& path);

}  // namespace kanadex
