/*
 * Turns record lines in CP932 into vCard 3.0 text in UTF-8. AppendCard writes one card for both
 * VCardFromLine and VCardsFromLines, so the two cannot drift apart. ExportVCards writes the cards
 * first and only then records the UIDs they went out with. RefuseProgramFiles is a check of its
 * own that ExportVCards does not make, so a caller has to run it beforehand. The import reads
 * X-KANADEX-KEY and the caption lines of NOTE back, so their form must change on both sides
 * together.
 */
#include "contacts_core/vcard_export.h"

#include "contacts_core/contact_fields.h"
#include "contacts_core/reading_key.h"
#include "contacts_core/vcard_reader.h"
#include "platform/code_page.h"
#include "platform/replace_file.h"
#include "readings/name_readings.h"
#include "records/data_file.h"
#include "records/record_line.h"
#include "settings/rw_ini.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace kanadex {
namespace {

constexpr std::size_t kLineOctets = 75;

// Works byte by byte, which is right for UTF-8 only, where every byte of a longer character is
// 0x80 or above. In CP932 a second byte can equal the backslash, so text has to pass through Text
// before it comes here.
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
    // 200 ASCII octets go out as 75, then a blank and 74, then a blank and 51. Where a three-byte
    // character lies at octets 74 to 76, line[75] is inside it, so cut falls back to 74 and the
    // whole character moves to the next line.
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
    // Null tells AppendCard that the field has no property of its own and belongs in the NOTE.
    return nullptr;
}

// Where the family name ends: the first blank, half or full width.
std::pair<std::string, std::string> FamilyGiven(const std::string& name) {
    const std::size_t half = name.find(' ');
    const std::size_t full = name.find("　");
    // npos is the largest value there is, so min picks the blank that exists, or the earlier of
    // two. The full-width blank takes three bytes in UTF-8, hence the 3 below.
    const std::size_t blank = std::min(half, full);
    if (blank == std::string::npos) {
        return {name, ""};
    }
    return {name.substr(0, blank), name.substr(blank + (blank == half ? 1 : 3))};
}

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A reading the user typed wins, then the one the record came with, then the guess.
std::string ReadingOf(std::string_view name, const RecordIdentity* identity,
                      NameReadings* readings) {
    const std::optional<std::string> read =
        readings != nullptr ? readings->Read(name) : std::nullopt;
    // An answer of Read that differs from the bare guess is taken as typed. One that equals the
    // guess cannot be told from it, and then the identity's reading goes first.
    const bool typed = read && readings->Guess(name) != read;
    if (!typed && identity != nullptr && !identity->reading.empty()) {
        return identity->reading;
    }
    return read.value_or("");
}

void AppendCard(std::string& out, std::string_view line, const ContactsHeader& header,
                const std::string& uid, const RecordIdentity* identity, NameReadings* readings) {
    const std::string key(GetFieldView(line, 1));
    const std::string name = Text(GetFieldView(line, 2));
    auto [family, given] = FamilyGiven(name);
    // FamilyGiven has cut at the first blank; here the last one counts, so "Mary Ann Lee" gives
    // the family name "Lee" and the given name "Mary Ann". An ASCII name with a given part holds a
    // half-width blank, so rfind finds one.
    if (IsAscii(name) && !given.empty()) {
        // "John Smith": the family name is the last word.
        const std::size_t last = name.rfind(' ');
        family = name.substr(last + 1);
        given = name.substr(0, last);
    }

    AppendContentLine(out, "BEGIN:VCARD");
    AppendContentLine(out, "VERSION:3.0");
    AppendContentLine(out, "UID:" + Escaped(uid));
    AppendContentLine(out, "FN:" + Escaped(name));
    AppendContentLine(out, "N:" + Escaped(family) + ";" + Escaped(given) + ";;;");
    // Phones file a contact by these; without a reading the key's kana puts it in its row.
    std::string reading = ReadingOf(GetFieldView(line, 2), identity, readings);
    // The key stands in for a reading only under the standard tabs and only if KeyFromReading
    // accepts it; under custom tabs a key need not be kana.
    if (reading.empty() && !header.customTabs && KeyFromReading(Text(key))) {
        reading = Text(key);
    }
    if (!reading.empty()) {
        const auto [familyReading, givenReading] = FamilyGiven(reading);
        AppendContentLine(out, "X-PHONETIC-LAST-NAME:" + Escaped(familyReading));
        if (!givenReading.empty()) {
            AppendContentLine(out, "X-PHONETIC-FIRST-NAME:" + Escaped(givenReading));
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
            // These lines must come before the memo and in field order: the import looks for them
            // only at the head of the NOTE and takes them back one after the other.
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
    // Written for every record, since the import knows a card of this program by it: it then
    // trusts FN as the whole name, takes caption lines back into their fields and leaves
    // CATEGORIES out of the memo.
    AppendContentLine(out, "X-KANADEX-KEY:" + Escaped(Text(key)));
    AppendContentLine(out, "END:VCARD");
}

}  // namespace

std::string VCardFromLine(std::string_view line, const ContactsHeader& header,
                          const std::string& uid, const RecordIdentity* identity,
                          NameReadings* readings) {
    std::string out;
    AppendCard(out, line, header, uid, identity, readings);
    return out;
}

std::string VCardsFromLines(const LineList& lines, const IdentityStore& identities,
                            NameReadings* readings) {
    const ContactsHeader header = ContactsHeaderFrom(lines);
    // uids runs parallel to lines, with an entry for header and blank lines too, so both share the
    // index i.
    const std::vector<std::string> uids = RecordUids(lines, identities);
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsRecordLine(lines[i])) {
            AppendCard(out, lines[i], header, uids[i], identities.Find(lines[i]), readings);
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
    IdentityStore identities = IdentityStore::Load(dataFile);
    // The records are no more open to others in the export than in the data file.
    SaveFileBytes(outFile, VCardsFromLines(lines, identities, readings), NewFileModeFor(dataFile));
    // RecordUids gets the same lines and the still unchanged identities as it did inside
    // VCardsFromLines. Changing identities before this call could store other UIDs than the ones
    // just written.
    const std::vector<std::string> uids = RecordUids(lines, identities);
    std::size_t records = 0;
    identities.KeepOnly(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (uids[i].empty()) {
            continue;
        }
        ++records;
        const RecordIdentity* known = identities.Find(lines[i]);
        // Only a record without a UID gets an entry here; a reading it already has is carried
        // over, as Set is given the whole identity.
        if (known == nullptr || known->uid.empty()) {
            identities.Set(lines[i], {uids[i], known ? known->reading : ""});
        }
    }
    identities.Save();
    return records;
}

void RefuseProgramFiles(const std::string& outFile, const std::string& dataFile) {
    std::vector<std::pair<std::string, std::string>> kept = {{dataFile, "使用中のデータファイル"}};
    for (const std::string& file : DataFiles) {
        if (!file.empty()) {
            kept.emplace_back(DataFileNativePath(file), "データファイル");
        }
    }
    kept.emplace_back(SettingsFilePath(), "設定ファイル");
    for (const auto& [file, what] : kept) {
        std::error_code error;
        // Compares the files themselves and not their names, so a symbolic or hard link to a kept
        // file is found too. An outFile that does not exist yet is the same as none of them and
        // passes.
        if (std::filesystem::equivalent(outFile, file, error) && !error) {
            throw VCardError(outFile + " は" + what +
                             "です。vCard はほかの名前のファイルに書き出してください");
        }
    }
}

}  // namespace kanadex
