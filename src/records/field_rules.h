#pragma once

#include "platform/code_page.h"

#include <string_view>

namespace kanadex {

// What a value may hold to go into a record line as one field, or into a memo line: a comma
// would end the field and shift every later one, CR or LF would split the line, Ctrl-Z ends the
// file for every reader, and NUL ends the text for many. Only what CP932 can store is stored.
// Every writer of a line from new values asks these before it composes the line; nothing in the
// line format can escape a value that breaks them.
enum class FieldFault {
    kNone,
    kComma,
    kLineBreakOrControl,  // CR, LF, Ctrl-Z or NUL
    kNotInCp932,
};

// The first rule the CP932 bytes break, the comma first.
FieldFault FieldFaultOf(std::string_view bytes);
// The same for a text encoded to CP932: a character the code page cannot hold comes first.
FieldFault FieldFaultOf(const Cp932Encoding& encoded);

// Whether the bytes hold CR, LF, Ctrl-Z or NUL, which no line of a text file the program
// writes may hold: a record's field or a settings value.
bool HoldsLineBreakOrControl(std::string_view bytes);

}  // namespace kanadex
