#include "contacts_core/vcard_export.h"

#include "platform/code_page.h"
#include "contacts_core/contact_fields.h"
#include "platform/replace_file.h"
#include "readings/name_readings.h"
#include "records/data_file.h"
#include "records/record_line.h"

#include <optional>
#include <string_view>
#include <vector>

namespace kanadex {
namespace {

constexpr std::size_t kLineOctets = 75;

std::string Escaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '\\': escaped += "\\\\"; break;
            case ',': escaped += "\\,"; break;
            case ';': escaped += "\\;"; break;
            case '\n': escaped += "\\n"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string Text(std::string_view cp932) { return Cp932ToUtf8(cp932); }

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// A content line folded after at most 75 octets, never inside a character.
void AppendContentLine(std::string& out, std::string_view line) {
    std::size_t limit = kLineOctets;
    while (line.size() > limit) {
        std::size_t cut = limit;
        while (cut > 0 && !StartsCharacter(line[cut])) {
            --cut;
        }
        out.append(line.substr(0, cut)).append("\r\n ");
        line.remove_prefix(cut);
        limit = kLineOctets - 1;  // the blank that begins a folded line counts
    }
    out.append(line).append("\r\n");
}

const char* PropertyFor(CardField field) {
    switch (field) {
        case CardField::Voice: return "TEL;TYPE=VOICE:";
        case CardField::Fax: return "TEL;TYPE=FAX:";
        case CardField::Mail: return "EMAIL:";
        case CardField::Cell: return "TEL;TYPE=CELL:";
        case CardField::None: break;
    }
    return nullptr;
}

void AppendCard(std::string& out, std::string_view line, const ContactsHeader& header,
                NameReadings* readings) {
    const std::string key(GetFieldView(line, 1));
    const std::string name = Text(GetFieldView(line, 2));
    const std::size_t blank = name.find(' ');
    const std::string family = name.substr(0, blank);
    const std::string given = blank == std::string::npos ? "" : name.substr(blank + 1);

    AppendContentLine(out, "BEGIN:VCARD");
    AppendContentLine(out, "VERSION:3.0");
    AppendContentLine(out, "FN:" + Escaped(name));
    AppendContentLine(out, "N:" + Escaped(family) + ";" + Escaped(given) + ";;;");
    if (const std::optional<std::string> reading =
            readings != nullptr ? readings->Read(GetFieldView(line, 2)) : std::nullopt) {
        const std::size_t cut = reading->find(' ');
        AppendContentLine(out, "X-PHONETIC-LAST-NAME:" + Escaped(reading->substr(0, cut)));
        if (cut != std::string::npos) {
            AppendContentLine(out, "X-PHONETIC-FIRST-NAME:" + Escaped(reading->substr(cut + 1)));
        }
    }
    std::vector<std::string> notes;
    for (int i = 0; i < 4; ++i) {
        const std::string value = Text(GetFieldView(line, i + 3));
        if (value.empty()) {
            continue;
        }
        if (const char* property = PropertyFor(header.fields[i])) {
            AppendContentLine(out, property + Escaped(value));
        } else {
            notes.push_back(Text(header.captions[i]) + ": " + value);
        }
    }
    const std::string_view memo = GetFieldView(line, 7);
    if (!memo.empty()) {
        for (const std::string& memoLine : MemoLinesFromField(memo)) {
            notes.push_back(Text(memoLine));
        }
    }
    if (!notes.empty()) {
        std::string note;
        for (const std::string& n : notes) {
            note += (note.empty() ? "" : "\n") + n;
        }
        AppendContentLine(out, "NOTE:" + Escaped(note));
    }
    if (const std::string tab = header.TabCaption(key); !tab.empty()) {
        AppendContentLine(out, "CATEGORIES:" + Escaped(Text(tab)));
    }
    AppendContentLine(out, "X-KANADEX-KEY:" + Escaped(Text(key)));
    AppendContentLine(out, "END:VCARD");
}

}  // namespace

std::string VCardsFromLines(const LineList& lines, NameReadings* readings) {
    const ContactsHeader header = ContactsHeaderFrom(lines);
    std::string out;
    for (const std::string_view line : lines) {
        if (GetFieldView(line, 1) != "0") {
            AppendCard(out, line, header, readings);
        }
    }
    return out;
}

std::size_t ExportVCards(const std::string& dataFile, const std::string& outFile,
                         NameReadings* readings) {
    LineList lines;
    try {
        LoadAllLines(dataFile, lines);
    } catch (const EInOutError& error) {
        throw WithFileName(dataFile, error);
    }
    // The records are no more open to others in the export than in the data file.
    SaveFileBytes(outFile, VCardsFromLines(lines, readings), NewFileModeFor(dataFile));
    std::size_t records = 0;
    for (const std::string_view line : lines) {
        records += GetFieldView(line, 1) != "0" ? 1 : 0;
    }
    return records;
}

}  // namespace kanadex
