#pragma once

#include "records/line_list.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kanadex {

// What a detail field holds when contacts come in or go out: the kind of number or address its
// caption names, or none.
enum class CardField { None, Voice, Fax, Mail, Cell };

// 電話, TEL, Phone are Voice; FAX is Fax; メール, Mail, E-mail, Eメール are Mail; 携帯, Mobile,
// ケータイ are Cell; Latin letters in any case. caption is CP932 bytes.
CardField FieldForCaption(std::string_view caption);

// What the header lines of a data file (key "0") tell about its contacts: the
// captions of the four detail fields and the caption of each group or custom tab key.
struct ContactsHeader {
    std::array<std::string, 4> captions;  // CP932
    std::array<CardField, 4> fields{};    // from the captions
    // The caption of a group key "1" .. "5" or a custom key "6" .. "15"; empty for other keys.
    std::string TabCaption(std::string_view key) const;

    std::vector<std::string> tabCaptions;  // of "1" .. "15", where the header names them
    // Ten named tabs "6" .. "15" instead of the kana rows.
    bool customTabs = false;

    // Whether a tab of the data file shows the records of key (CP932): a kana of the key table
    // or a group "1" .. "5", or with named tabs "1" .. "15".
    bool ShowsKey(std::string_view key) const;
    // The keys of the tabs other than the kana rows, in the order the tabs stand.
    std::vector<std::string> TabKeys() const;
};

// lines: the file's lines, or its header lines alone; the header lines count in file order.
ContactsHeader ContactsHeaderFrom(const LineList& lines);

// Text from another program held to the record rules, as CP932: a "," becomes "、", a line
// break a blank, the JIS forms of 〜 − and the like their CP932 codes. A character CP932 cannot
// hold (or a Ctrl-Z, which would end the file) is listed in unstorable and left out, or stored
// as "〓" when substitute is set.
struct StoredText {
    std::string bytes;
    std::vector<char32_t> unstorable;
};
StoredText StoreText(std::string_view utf8, bool substitute);

// Characters for a message, UTF-8, one blank between them, each followed by its code point
// ("🎂 (U+1F382)"); a control character as U+XXXX alone.
std::string CharactersText(const std::vector<char32_t>& characters);

// A memo line break in another program's text: CR LF, CR or LF.
std::vector<std::string> SplitLines(std::string_view utf8);

}  // namespace kanadex
