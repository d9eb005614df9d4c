#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kanadex {

// A vCard file that cannot be read; what() says where and why, in UTF-8.
class VCardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct VCardParameter {
    std::string name;   // upper case; a bare 2.1 parameter (TEL;CELL) is TYPE, or ENCODING
    std::string value;  // without surrounding quotes
};

// One content line, unfolded, its transfer encoding and character set taken off: value is UTF-8
// text still in the vCard's escaped form (see VCardText and VCardComponents).
struct VCardProperty {
    std::string name;  // upper case, without the group ("item1.TEL" is TEL)
    std::vector<VCardParameter> parameters;
    std::string value;
    bool backslashEscapes = true;  // 3.0 and 4.0; version 2.1 escapes only ";"

    // Whether a TYPE parameter holds type (upper case) in any letter case, among values split
    // at commas: TYPE=cell,voice;TYPE=pref has CELL, VOICE and PREF.
    bool HasType(std::string_view type) const;
    // The parameter's value as written, or empty.
    std::string Parameter(std::string_view parameter) const;
};

struct VCard {
    std::string version;  // "2.1", "3.0" or "4.0"
    std::vector<VCardProperty> properties;
    int firstLine = 0;  // where BEGIN:VCARD stands, counted from 1

    const VCardProperty* Find(std::string_view name) const;
    std::vector<const VCardProperty*> All(std::string_view name) const;
};

// Every card of a file of vCards 2.1, 3.0 or 4.0: lines end in CR LF or LF, a UTF-8 byte-order
// mark is skipped, folded lines are joined, quoted-printable is decoded. Text in a CHARSET of
// Shift_JIS or UTF-8 is decoded as such; text without one is UTF-8, or Shift_JIS when it is not
// valid UTF-8, as Japanese phones write it. Anything outside a card, an unknown version, encoding
// or character set, or a card without its end throws VCardError naming the line.
std::vector<VCard> ReadVCards(std::string_view bytes);

// A text value without its escapes; \n in 3.0 and 4.0 is a line break.
std::string VCardText(const VCardProperty& property);
// A structured value (N, ADR, the SORT-AS of N) cut at each unescaped separator.
std::vector<std::string> VCardComponents(const VCardProperty& property, char separator = ';');
std::vector<std::string> VCardComponents(std::string_view value, bool backslashEscapes,
                                         char separator);

}  // namespace kanadex
