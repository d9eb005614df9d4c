/*
 * Reads vCards, turns them into record lines and merges those into a data file. ReadVCardFiles
 * collects the cards, PlanImport gives each an outcome by comparing it with the file and with the
 * cards before it, and ImportIntoFile writes the chosen ones and updates the identities. Between
 * the last two, FileUnder and SetReading can alter a planned card. A card's line is derived from
 * its record by Store, so a change of the record needs Store again. Record texts are UTF-8, while
 * the key and the line are CP932.
 */
#include "contacts_core/vcard_import.h"

#include "platform/code_page.h"
#include "records/data_file.h"
#include "records/line_order.h"
#include "contacts_core/reading_key.h"
#include "readings/name_readings.h"
#include "records/record_line.h"
#include "records/search_fold.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace kanadex {
namespace {

// Texts joined by one blank, the empty ones left out.
std::string JoinNonEmpty(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) {
        if (!part.empty()) {
            joined += joined.empty() ? "" : " ";
            joined += part;
        }
    }
    return joined;
}

// Writers often leave out trailing components, so one that is missing counts as empty.
std::string Component(const std::vector<std::string>& components, std::size_t index) {
    return index < components.size() ? components[index] : std::string();
}

std::string TextOf(const VCard& card, std::string_view name) {
    const VCardProperty* property = card.Find(name);
    return property ? VCardText(*property) : std::string();
}

std::string FamilyGiven(const VCardProperty& n) {
    const std::vector<std::string> parts = VCardComponents(n);
    // Family name first, then given name; further components, such as a middle name or a title,
    // are left out. SOUND with X-IRMC-N is read in the same order.
    return JoinNonEmpty({Component(parts, 0), Component(parts, 1)});
}

// Letters of the Latin script, digits and signs: a name written so keeps its given name first.
bool IsLatin(std::string_view utf8) {
    // The ++i inside the condition steps over the second byte of a two-byte letter: for C3 A9 it
    // skips A9, which would otherwise be tested as a lead byte and fail. A lead byte at the very
    // end of the text fails as well. Empty text counts as Latin, which is why NameOf also asks
    // whether fn is empty.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Two-byte UTF-8 up to U+024F (lead bytes C2 .. C9) are Latin letters and signs.
        if (c >= 0x80 && !(c >= 0xC2 && c <= 0xC9 && ++i < utf8.size())) {
            return false;
        }
    }
    return true;
}

std::string NameOf(const VCard& card) {
    // A card this program wrote holds the name in FN byte for byte; N holds it cut in two.
    const std::string fn = TextOf(card, "FN");
    if (!fn.empty() && card.Find("X-KANADEX-KEY")) {
        return fn;
    }
    // N "Smith;John" gives "Smith John", so an FN of "John Smith" is preferred when both are
    // Latin. For a Japanese name N wins, because it has the blank between family and given name
    // that FN may lack. An N whose first two components are empty falls through to FN, and ORG is
    // used only when both are empty.
    if (const VCardProperty* n = card.Find("N")) {
        if (std::string name = FamilyGiven(*n); !name.empty()) {
            return IsLatin(name) && IsLatin(fn) && !fn.empty() ? fn : name;
        }
    }
    if (!fn.empty()) {
        return fn;
    }
    const VCardProperty* org = card.Find("ORG");
    return org ? JoinNonEmpty(VCardComponents(*org)) : std::string();
}

// The readings a card gives, in the order they are trusted.
std::vector<std::string> ReadingsOf(const VCard& card, const std::string& name) {
    std::vector<std::string> readings;
    readings.push_back(
        JoinNonEmpty({TextOf(card, "X-PHONETIC-LAST-NAME"), TextOf(card, "X-PHONETIC-FIRST-NAME")}));
    for (const VCardProperty* sound : card.All("SOUND")) {
        if (sound->HasType("X-IRMC-N")) {
            readings.push_back(FamilyGiven(*sound));
        }
    }
    if (const VCardProperty* n = card.Find("N")) {
        // SORT-AS separates its parts by commas rather than semicolons, so "Yamada,Taro" becomes
        // "Yamada Taro".
        const std::vector<std::string> sortAs =
            VCardComponents(n->Parameter("SORT-AS"), true, ',');
        readings.push_back(JoinNonEmpty(sortAs));
    }
    // The name stands last, as a name written in kana is its own reading. With the empty entries
    // erased, a card that has a name ends with that name, and a list of one entry may be the name
    // alone, which RecordFromCard tests for.
    readings.push_back(name);
    std::erase(readings, std::string());
    return readings;
}

// A key that a card of this program's carries, when it can stand in a record line.
std::optional<std::string> OwnKey(const VCard& card) {
    const VCardProperty* property = card.Find("X-KANADEX-KEY");
    if (!property) {
        return std::nullopt;
    }
    const Cp932Encoding key = Utf8ToCp932(VCardText(*property));
    // A comma or a line break inside the key would split the record line. A key refused here makes
    // the card fall back to its readings, as if it carried none.
    if (!key.unmappable.empty() || key.bytes.empty() || key.bytes == "0" ||
        key.bytes.find_first_of(",\r\n\x1a") != std::string::npos) {
        return std::nullopt;
    }
    return key.bytes;
}

CardField KindOf(const VCardProperty& tel) {
    // The order decides for a TEL with several types: FAX and CELL together make a fax. A number
    // with neither type, or with no type at all, is filed as Voice.
    if (tel.HasType("FAX")) return CardField::Fax;
    if (tel.HasType("CELL")) return CardField::Cell;
    return CardField::Voice;
}

std::string NumberOf(const VCardProperty& tel) {
    std::string number = VCardText(tel);
    if (number.starts_with("tel:")) {
        number.erase(0, 4);
    }
    return number;
}

const char* MemoLabel(CardField kind) {
    switch (kind) {
        case CardField::Voice: return "電話 ";
        case CardField::Fax: return "FAX ";
        case CardField::Mail: return "メール ";
        case CardField::Cell: return "携帯 ";
        case CardField::None: break;
    }
    return "";
}

// The lines of a text; an empty text adds none.
void AppendLines(std::vector<std::string>& memo, std::string_view text) {
    if (text.empty()) {
        return;
    }
    for (std::string& line : SplitLines(text)) {
        memo.push_back(std::move(line));
    }
}

std::string AddressLine(const VCardProperty& adr) {
    // Post office box, extended address, street, locality, region, postal code, country.
    const std::vector<std::string> p = VCardComponents(adr);
    const std::string code = Component(p, 5);
    // Puts the parts from large to small as a Japanese address is written: postal code, region,
    // locality, street, extended address, post office box, and the country last. The postal mark
    // is added only to a code that is there, so an ADR without content gives an empty line, which
    // AppendLines drops.
    return JoinNonEmpty({code.empty() ? "" : "〒" + code, Component(p, 4), Component(p, 3),
                         Component(p, 2), Component(p, 1), Component(p, 0), Component(p, 6)});
}

}  // namespace

// Builds the record in UTF-8 and leaves the CP932 rules to Store. A TEL or EMAIL value with text
// ends up in exactly one place, a detail field or a labelled memo line, so none is lost. phones
// and mails list all of them wherever they went, because People looks a person up by them.
ContactRecord RecordFromCard(const VCard& card, const ContactsHeader& header,
                             const std::array<CardField, 4>& fields, const std::string& unknownKey,
                             NameReadings* nameReadings) {
    ContactRecord record;
    record.name = NameOf(card);
    record.uid = TextOf(card, "UID");

    std::vector<std::string> readings = ReadingsOf(card, record.name);
    // A card without a reading of its own is filed by the reading of its family name.
    std::optional<NameReading> family;
    // One entry that equals the name means the card brought no reading of its own. The reading of
    // the family name then goes in front, so that it is tried before the name itself.
    if (nameReadings != nullptr && readings.size() == 1 && readings.front() == record.name) {
        family = nameReadings->FamilyReading(record.name);
        if (family) {
            readings.insert(readings.begin(), family->text);
        }
    }
    if (const std::optional<std::string> own = OwnKey(card)) {
        record.key = *own;
        record.ownKey = true;
        // The key is settled, so the reading is noted without testing whether it gives one. For a
        // card without phonetic properties this is the guess or the name itself.
        record.reading = readings.empty() ? std::string() : readings.front();
    } else {
        record.keyFromReading = false;
        record.key = unknownKey;
        // The first reading that gives a key wins and the others are not looked at. If none does,
        // the card stays under unknownKey with keyFromReading false, which ImportPlan::UnknownKeys
        // counts.
        for (const std::string& reading : readings) {
            if (const std::optional<std::string> key = KeyFromReading(reading)) {
                record.reading = reading;
                record.key = *key;
                record.keyFromReading = true;
                break;
            }
        }
    }
    // Set only if the reading in use is the guessed one; CameWithReading then keeps it out of the
    // identities.
    record.readingGuessed = family && family->guessed && record.reading == family->text;

    std::vector<std::pair<CardField, std::string>> values;
    for (const VCardProperty& property : card.properties) {
        if (property.name == "TEL") {
            values.emplace_back(KindOf(property), NumberOf(property));
        } else if (property.name == "EMAIL") {
            values.emplace_back(CardField::Mail, VCardText(property));
        }
    }
    // Has to happen before taken is sized, since taken and values share their indexes from here
    // on.
    std::erase_if(values, [](const auto& value) { return value.second.empty(); });
    for (const auto& [kind, value] : values) {
        (kind == CardField::Mail ? record.mails : record.phones).push_back(value);
    }
    std::vector<bool> taken(values.size(), false);
    // Each field takes the first value of its kind that is still free. With fields Voice, Fax,
    // Mail and Cell, a card with two voice numbers and a mobile one fills details 0 and 3, and the
    // second voice number goes into the memo at the end.
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t v = 0; v < values.size(); ++v) {
            if (!taken[v] && fields[i] != CardField::None && values[v].first == fields[i]) {
                record.details[i] = values[v].second;
                taken[v] = true;
                break;
            }
        }
    }

    // Empty lines inside a note are kept, as the memo keeps them.
    std::vector<std::string> notes;
    for (const VCardProperty* note : card.All("NOTE")) {
        AppendLines(notes, VCardText(*note));
    }
    // This program writes a field whose caption names no kind as a first NOTE line
    // "caption: value"; such a line goes back into its field.
    if (card.Find("X-KANADEX-KEY")) {
        // used moves on only when the next note line starts with this field's caption. A field
        // that was empty at export wrote no line, so its caption does not match and the same line
        // is offered to the next field. With captions A and B for two such fields and a first line
        // "B: x", A is passed over, B gets "x" and that one line leaves the notes. A like line
        // further down stays a note.
        std::size_t used = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string prefix = Cp932ToUtf8(header.captions[i]) + ": ";
            if (fields[i] == CardField::None && used < notes.size() &&
                notes[used].starts_with(prefix)) {
                record.details[i] = notes[used++].substr(prefix.size());
            }
        }
        notes.erase(notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(used));
    }
    record.memoLines = std::move(notes);
    for (const VCardProperty* adr : card.All("ADR")) {
        AppendLines(record.memoLines, AddressLine(*adr));
    }
    const std::vector<const VCardProperty*> orgs = card.All("ORG");
    const std::vector<const VCardProperty*> titles = card.All("TITLE");
    // ORG and TITLE are paired by position, the first with the first, and share one memo line. The
    // longer list decides the count, so a title without an organisation is kept too.
    for (std::size_t i = 0; i < std::max(orgs.size(), titles.size()); ++i) {
        const std::string org = i < orgs.size() ? JoinNonEmpty(VCardComponents(*orgs[i])) : "";
        const std::string title = i < titles.size() ? VCardText(*titles[i]) : "";
        // A card of an organisation alone has its name already.
        AppendLines(record.memoLines,
                    JoinNonEmpty({org == record.name ? "" : org, title}));
    }
    if (const std::string birthday = TextOf(card, "BDAY"); !birthday.empty()) {
        AppendLines(record.memoLines, "誕生日 " + birthday);
    }
    for (const VCardProperty* nickname : card.All("NICKNAME")) {
        AppendLines(record.memoLines, "ニックネーム " + VCardText(*nickname));
    }
    for (const VCardProperty* url : card.All("URL")) {
        AppendLines(record.memoLines, VCardText(*url));
    }
    // The categories of this program's own card are the caption of its tab.
    if (!card.Find("X-KANADEX-KEY")) {
        for (const VCardProperty* categories : card.All("CATEGORIES")) {
            AppendLines(record.memoLines, "分類 " + VCardText(*categories));
        }
    }
    for (const VCardProperty* group : card.All("X-GN")) {
        AppendLines(record.memoLines, "グループ " + VCardText(*group));
    }
    // What found no field goes into the memo with a label for its kind, so that a fax number can
    // still be told from a mobile one.
    for (std::size_t v = 0; v < values.size(); ++v) {
        if (!taken[v]) {
            AppendLines(record.memoLines, MemoLabel(values[v].first) + values[v].second);
        }
    }
    return record;
}

namespace {

// The record rules applied to every value of a record, into its line.
void Store(ImportCard& card) {
    const ContactRecord& r = card.record;
    // Store may run several times on one card, as FileUnder calls it again, so the list starts
    // empty each time. The outcome is only ever set to Unstorable here and never put back. The
    // line is composed afresh from the card's own values, so anything merged into it earlier is
    // lost.
    card.unstorable.clear();
    auto store = [&](const std::string& utf8) {
        StoredText stored = StoreText(utf8, card.substitute);
        card.unstorable.insert(card.unstorable.end(), stored.unstorable.begin(),
                               stored.unstorable.end());
        return std::move(stored.bytes);
    };
    const std::string name = store(r.name);
    std::array<std::string, 4> details;
    for (std::size_t i = 0; i < 4; ++i) {
        details[i] = store(r.details[i]);
    }
    std::vector<std::string> memo;
    for (const std::string& line : r.memoLines) {
        memo.push_back(store(line));
    }
    card.line = ComposeLine(r.key, name, details[0], details[1], details[2], details[3],
                            MemoFieldFromLines(memo));
    // With substitute on, the characters are still listed but the card keeps its outcome and can
    // be imported.
    if (!card.unstorable.empty() && !card.substitute) {
        card.outcome = CardOutcome::Unstorable;
    }
}

// The gap from A0 to DF holds the half-width katakana, which are single bytes. Walking by lead
// bytes keeps the second byte of a character from being read as a character of its own.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The digits of a number in CP932, half or full width: what tells two ways of writing it apart.
std::string DigitsOfCp932(std::string_view cp932) {
    // Full-width digits are 82 4F to 82 58, so 82 50 gives 0x50 - 0x4F = 1. "03-0000-0000" and
    // "(03) 0000 0000" both give 0300000000. A country code is not folded: "+81 3 0000 0000" gives
    // 81300000000 and counts as another number.
    std::string digits;
    for (std::size_t i = 0; i < cp932.size(); ++i) {
        const auto c = static_cast<unsigned char>(cp932[i]);
        if (IsLeadByte(c) && i + 1 < cp932.size()) {
            const auto trail = static_cast<unsigned char>(cp932[++i]);
            if (c == 0x82 && trail >= 0x4F && trail <= 0x58) {  // ０ .. ９
                digits += static_cast<char>('0' + (trail - 0x4F));
            }
        } else if (c >= '0' && c <= '9') {
            digits += static_cast<char>(c);
        }
    }
    return digits;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// A name with width, letter case and kana type folded and every blank left out.
std::string FoldedName(std::string_view cp932) {
    std::string folded;
    AppendFolded(cp932, folded);
    std::erase_if(folded, [](char c) { return c == ' ' || c == '\t'; });
    return folded;
}

// The people of a file and of the cards before, found by UID, phone number and mail address.
class People {
public:
    People(const LineList& lines, const std::vector<std::string>& uids,
           const ContactsHeader& header) {
        // Entry i stands for line i of the file, so lines that are no records need an empty entry
        // to keep the numbers in step. PlanImport uses a found index directly on fileLines. Cards
        // come after the last line.
        entries_.reserve(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!IsRecordLine(lines[i])) {
                entries_.push_back({});
                continue;
            }
            // The UID of a file's record goes into byUid_ alone and its entry's uid stays empty.
            // The rule in Find about two UIDs therefore parts only cards from cards, and a card
            // with a foreign UID can still match a record by number and name.
            entries_.push_back({lines[i], {}, false, false});
            // emplace keeps the first of two equal UIDs, so the earlier line is the one found.
            byUid_.emplace(uids[i], i);
            for (int f = 0; f < 4; ++f) {
                const std::string_view value = GetFieldView(lines[i], f + 3);
                if (value.empty()) {
                    continue;
                }
                if (header.fields[f] == CardField::Mail || value.find('@') != value.npos) {
                    // In CP932 the byte of '@' can also be the second half of a character, as in
                    // the full-width blank 81 40. Only the converted text shows whether there is a
                    // real '@'; if not, the value is indexed by its digits.
                    const std::string mail = Cp932ToUtf8(value);
                    if (mail.find('@') != std::string::npos) {
                        // The letters "m" and "t" keep addresses and numbers apart in the one map.
                        // ValueKeys must build its keys in the same way, or no card would find a
                        // record.
                        Index("m" + LowerAscii(mail), i);
                        continue;
                    }
                }
                if (std::string digits = DigitsOfCp932(value); !digits.empty()) {
                    Index("t" + digits, i);
                }
            }
        }
    }

    // The first one the card is the same person as.
    std::optional<std::size_t> Find(const ImportCard& card) const {
        const ContactRecord& r = card.record;
        // An equal UID settles it, whatever name or number the card has now; this is how a person
        // who was renamed is still recognised.
        if (const auto found = byUid_.find(r.uid); !r.uid.empty() && found != byUid_.end()) {
            return found->second;
        }
        std::vector<std::size_t> candidates;
        for (const std::string& key : ValueKeys(r)) {
            if (const auto found = byValue_.find(key); found != byValue_.end()) {
                candidates.insert(candidates.end(), found->second.begin(), found->second.end());
            }
        }
        // Candidates were gathered value by value. Sorting makes the earliest entry win, so a
        // record of the file comes before a card. An index listed twice, by number and by address,
        // does no harm.
        std::sort(candidates.begin(), candidates.end());
        const std::string_view key = GetFieldView(card.line, 1);
        const std::string name = FoldedName(GetFieldView(card.line, 2));
        // A shared number or address alone is not enough, since a family may share a telephone:
        // the folded names must agree too. Nor is a name alone, because candidates come from
        // values only; a card without number and address can match by UID alone. A card with its
        // own key must also stand under the same key, so one person filed under two keys stays two
        // records.
        for (const std::size_t i : candidates) {
            const std::string_view line = entries_[i].line;
            // One file does not hold one person under two UIDs.
            const bool otherUid = !r.uid.empty() && !entries_[i].uid.empty();
            if (!otherUid && (!r.ownKey || GetFieldView(line, 1) == key) &&
                FoldedName(GetFieldView(line, 2)) == name) {
                return i;
            }
        }
        return std::nullopt;
    }

    // A new card of the import, to be found by the cards after it.
    void AddCard(const ImportCard& card) {
        // Only views of the card's line and UID are stored, so neither may change or move as long
        // as People is in use.
        const std::size_t i = entries_.size();
        entries_.push_back({card.line, card.record.uid, true, false});
        if (!card.record.uid.empty()) {
            byUid_.emplace(card.record.uid, i);
        }
        for (const std::string& key : ValueKeys(card.record)) {
            Index(key, i);
        }
    }

    bool IsCard(std::size_t i) const { return entries_[i].card; }
    // Whether a card before has taken record i; marks it taken.
    bool Take(std::size_t i) { return std::exchange(entries_[i].taken, true); }

private:
    // The views belong to the file's lines or to the plan's cards, which have to outlive People.
    // taken matters for file records only, as PlanImport asks IsCard first.
    struct Entry {
        std::string_view line;
        std::string_view uid;  // of a card
        bool card = false;
        bool taken = false;
    };

    static std::vector<std::string> ValueKeys(const ContactRecord& r) {
        std::vector<std::string> keys;
        for (const std::string& phone : r.phones) {
            if (const Cp932Encoding bytes = Utf8ToCp932(phone); true) {
                // The number goes through CP932 so that full-width digits are folded by the same
                // function as those of the file.
                if (std::string digits = DigitsOfCp932(bytes.bytes); !digits.empty()) {
                    keys.push_back("t" + digits);
                }
            }
        }
        for (const std::string& mail : r.mails) {
            keys.push_back("m" + LowerAscii(mail));
        }
        return keys;
    }

    void Index(const std::string& key, std::size_t i) {
        std::vector<std::size_t>& at = byValue_[key];
        // All values of one entry are indexed together, so comparing with the last index is enough
        // to list a record once when two of its fields hold the same number.
        if (at.empty() || at.back() != i) {
            at.push_back(i);
        }
    }

    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> byUid_;
    std::unordered_map<std::string, std::vector<std::size_t>> byValue_;
};

// Digits and what stands between them, half or full width (CP932).
bool IsPhoneShaped(std::string_view cp932) {
    // Every character has to be a digit or a separator, so "0000 (home)" fails and is compared as
    // text. An empty field passes and has no digits, which makes a number from the card differ
    // from an empty field of the record.
    for (std::size_t i = 0; i < cp932.size(); ++i) {
        const auto c = static_cast<unsigned char>(cp932[i]);
        if (IsLeadByte(c) && i + 1 < cp932.size()) {
            const auto trail = static_cast<unsigned char>(cp932[++i]);
            const bool digit = c == 0x82 && trail >= 0x4F && trail <= 0x58;
            // 　 ‐ － （ ）
            const bool separator = c == 0x81 && (trail == 0x40 || trail == 0x5D ||
                                                 trail == 0x7C || trail == 0x69 || trail == 0x6A);
            if (!digit && !separator) {
                return false;
            }
        } else if (std::string_view("0123456789+-() .").find(static_cast<char>(c)) ==
                   std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// The same name, number or address written another way: 00000000101 and 000-0000-0101, a
// mail address in other letter case, a name with a full-width blank.
bool SameValue(int field, std::string_view card, std::string_view record) {
    // Fields count from 1: key, name, four details, memo. Key and memo are never called the same
    // here, so a memo the card brings replaces the record's memo whole.
    if (field == 2) {
        return FoldedName(card) == FoldedName(record);
    }
    if (field < 3 || field > 6) {
        return false;
    }
    if (IsPhoneShaped(card) && IsPhoneShaped(record)) {
        return DigitsOfCp932(card) == DigitsOfCp932(record);
    }
    return LowerAscii(std::string(card)) == LowerAscii(std::string(record));
}

// An update changes only what the card tells otherwise: a card often carries less than the
// record (a phone keeps no memo), and what it lacks, or writes another way, stays as the
// record has it.
std::string KeepingWhatTheCardLacks(std::string_view updated, std::string_view before) {
    // A hand-written line may stop short of seven fields; the ones it lacks are empty.
    const auto count = static_cast<int>(std::count(before.begin(), before.end(), ',')) + 1;
    std::array<std::string_view, 7> fields;
    // For a record with 03-0000-0000, no mail address and a memo, a card with 0300000000, an
    // address and no note leaves the number as it was written, adds the address and keeps the
    // memo. Since an empty value means "not told", a card cannot clear a field this way. The
    // fields are views into both arguments until ComposeLine has built the new line.
    for (int field = 1; field <= 7; ++field) {
        const std::string_view value = GetFieldView(updated, field);
        const std::string_view old = field <= count ? GetFieldView(before, field) : "";
        fields[field - 1] = value.empty() || SameValue(field, value, old) ? old : value;
    }
    return ComposeLine(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5],
                       fields[6]);
}

}  // namespace

std::size_t ImportPlan::Count(CardOutcome outcome) const {
    return static_cast<std::size_t>(std::count_if(
        cards.begin(), cards.end(), [outcome](const ImportCard& c) { return c.outcome == outcome; }));
}

std::size_t ImportPlan::UnknownKeys() const {
    return static_cast<std::size_t>(std::count_if(cards.begin(), cards.end(), [](const auto& c) {
        return c.outcome == CardOutcome::New && !c.record.keyFromReading;
    }));
}

ImportCard ImportedCard(const VCard& card, const ContactsHeader& header,
                        const std::array<CardField, 4>& fields, const std::string& unknownKey,
                        bool substitute, NameReadings* readings) {
    ImportCard imported;
    imported.substitute = substitute;
    imported.record = RecordFromCard(card, header, fields, unknownKey, readings);
    // Comes before Store, because the line is composed with the key. It applies to a key the card
    // brought itself as much as to one drawn from a reading.
    if (!header.ShowsKey(imported.record.key)) {
        imported.record.key = unknownKey;
        imported.record.keyFromReading = false;
    }
    Store(imported);
    // Unstorable goes before Nameless, so a card with both troubles is reported for its
    // characters.
    if (imported.outcome != CardOutcome::Unstorable &&
        imported.record.name.find_first_not_of(" \t") == std::string::npos) {
        imported.outcome = CardOutcome::Nameless;
    }
    return imported;
}

ImportPlan PlanImport(const std::vector<VCard>& cards, const ContactsHeader& header,
                      const std::array<CardField, 4>& fields, const std::string& unknownKey,
                      bool substitute, const LineList& fileLines,
                      const IdentityStore& identities, NameReadings* readings,
                      WorkProgress* progress) {
    ImportPlan plan;
    // Reserved so that the lines of the cards before, which People sees, never move.
    plan.cards.reserve(cards.size());
    People people(fileLines, RecordUids(fileLines, identities), header);
    if (progress != nullptr) {
        progress->SetTotal(cards.size());
    }
    for (const VCard& card : cards) {
        if (progress != nullptr) {
            progress->Check();
            progress->SetDone(plan.cards.size());
        }
        ImportCard& imported = plan.cards.emplace_back(
            ImportedCard(card, header, fields, unknownKey, substitute, readings));
        // A card that was refused is not given to People, so a later card of the same person is
        // judged on its own and can still come in.
        if (imported.outcome != CardOutcome::New) {
            continue;
        }
        const std::optional<std::size_t> same = people.Find(imported);
        if (!same) {
            people.AddCard(imported);
            continue;
        }
        // Stands until the merge below shows a real difference; a card that matches an earlier
        // card or brings nothing new ends here.
        imported.outcome = CardOutcome::Duplicate;
        // The order counts: Take is asked only for records of the file, and it marks the record as
        // it answers. A second card for the same record finds it taken and stays a Duplicate, so
        // each record is replaced at most once and updates never overwrite each other.
        if (people.IsCard(*same) || people.Take(*same)) {
            continue;
        }
        imported.before = fileLines[*same];
        imported.beforeIndex = *same;
        // The record keeps the key it is filed under. This has to run before the merge, because
        // FileUnder composes the line from the card alone and would drop what was kept from the
        // record.
        FileUnder(imported, GetField(imported.before, 1));
        imported.line = KeepingWhatTheCardLacks(imported.line, imported.before);
        if (imported.line != imported.before) {
            imported.outcome = CardOutcome::Update;
        }
    }
    return plan;
}

void FileUnder(ImportCard& card, const std::string& key) {
    card.record.key = key;
    Store(card);
}

void SetReading(ImportCard& card, const std::string& reading, const ContactsHeader& header) {
    card.record.reading = reading;
    card.record.readingGuessed = false;
    const std::optional<std::string> key = KeyFromReading(reading);
    // The reading is kept even if it gives no key that can be shown; the card then stays under its
    // present key, and its line does not change.
    if (key && header.ShowsKey(*key)) {
        card.record.keyFromReading = true;
        FileUnder(card, *key);
    }
}

namespace {

// A file that is no vCard at all (a picture, a spreadsheet) or holds nothing says so, rather
// than what is wrong with its first line.
void CheckIsVCardFile(const std::string& file, std::string_view bytes) {
    // Skips a UTF-8 byte order mark, which would otherwise hide the BEGIN behind it.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    const std::size_t start = bytes.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) {
        throw VCardError(file + ": 連絡先が一つもありません");
    }
    constexpr std::string_view kBegin = "BEGIN:VCARD";
    // substr may give fewer than 11 characters at the end of a short file; the four-iterator equal
    // then answers false instead of reading on. Letter case does not matter, so "begin:vcard"
    // passes.
    const std::string_view first = bytes.substr(start, kBegin.size());
    const bool begins = std::equal(first.begin(), first.end(), kBegin.begin(), kBegin.end(),
                                   [](char a, char b) { return std::toupper(a) == b; });
    // A zero byte anywhere marks the file as no text of this kind, even if it begins rightly.
    if (!begins || bytes.find('\0') != std::string_view::npos) {
        throw VCardError(file + ": vCard (.vcf) のファイルではありません");
    }
}

}  // namespace

std::vector<VCard> ReadVCardFiles(const std::vector<std::string>& paths,
                                  WorkProgress* progress) {
    std::vector<VCard> cards;
    for (const std::string& path : paths) {
        std::vector<std::string> files{path};
        std::error_code error;
        // A path that is no folder, or is not there at all, stays in files as it was given and is
        // left to LoadFileBytes.
        if (std::filesystem::is_directory(path, error)) {
            files.clear();
            for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
                std::string extension = entry.path().extension().string();
                std::transform(extension.begin(), extension.end(), extension.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                // Subfolders are not entered. The extension was lowered first, so ".VCF" counts
                // too.
                if (extension == ".vcf" && !entry.is_directory()) {
                    files.push_back(entry.path().string());
                }
            }
            // A folder that cannot be opened gives a loop without entries, so the error is looked
            // at after it rather than taken for an empty folder.
            if (error) {
                throw EInOutError(path + ": " + error.message(), error.value());
            }
            // Directory order is unspecified; sorting makes the order of the cards, and with it
            // which of two equal cards is New, the same on each run.
            std::sort(files.begin(), files.end());
        }
        for (const std::string& file : files) {
            if (progress != nullptr) {
                progress->Check();
            }
            const std::string bytes = LoadFileBytes(file);
            CheckIsVCardFile(file, bytes);
            // Leaving by the exception throws away the cards of the earlier files as well, which
            // is what lets the message say that nothing was read in.
            try {
                std::vector<VCard> read = ReadVCards(bytes);
                std::move(read.begin(), read.end(), std::back_inserter(cards));
            } catch (const VCardError& bad) {
                throw VCardError(file + ": " + bad.what() +
                                 "。何も読み込んでいません。その行を直すか、連絡先を書き出し直して"
                                 "からもう一度読み込んでください");
            }
        }
    }
    return cards;
}

namespace {

// A reading the card gave, or the user typed in the preview, goes out again with the record; a
// guess is made again whenever it is needed.
bool CameWithReading(const ContactRecord& record) {
    // A reading that gave no key does not count, nor does a guess that SetReading has not
    // replaced.
    return !record.reading.empty() && record.keyFromReading && !record.readingGuessed;
}

}  // namespace

RecordIdentity IdentityFrom(const ContactRecord& record) {
    return {record.uid, CameWithReading(record) ? record.reading : ""};
}

AddedLines ImportIntoFile(const std::string& file, const ImportPlan& plan,
                          IdentityStore& identities, WorkProgress* progress) {
    // These outlive the lambda because it fills them for the code after ChangeAllLines. They
    // describe its last run.
    AddedLines added;
    std::vector<EditStep> replaced;
    std::vector<const ImportCard*> updates;
    LineList lines;
    FileStamp written;
    KeyedLines keyed;
    // The way every change of a data file is written: lines another program writes meanwhile are
    // kept, and the plan is applied again to the file as it then is.
    const LineChange change = [&](LineList& read) {
        if (progress != nullptr) {
            progress->Check();
        }
        // The change can run again on a newer state of the file, so each run begins empty;
        // otherwise steps of the run before would be counted twice.
        added = {};
        replaced.clear();
        updates.clear();
        for (const ImportCard& card : plan.cards) {
            if (card.outcome != CardOutcome::Update || !card.chosen) {
                continue;
            }
            // The index was right when the plan was made. If another program has since put a line
            // above record 5, read[5] no longer matches and the search finds the record at 6. If
            // the line was changed or removed, at equals read.size() and the update is left out
            // rather than written over something else.
            std::size_t at = card.beforeIndex;
            if (at >= read.size() || read[at] != card.before) {
                at = static_cast<std::size_t>(std::find(read.begin(), read.end(), card.before) -
                                              read.begin());
            }
            if (at < read.size()) {
                // Replacing leaves the number of lines alone, so the indexes of the other updates
                // stay valid. Inserting would shift them, so all replaces come before the adds.
                replaced.push_back(ReplacedStep(at, card.before, card.line));
                read.replace(at, card.line);
                updates.push_back(&card);
            }
        }
        // Built after the replaces so that updated lines count as present. insert tells in one
        // step whether a line is new to the file and to the cards before it, so two cards with
        // equal lines add one. The views point into read, which is not changed again until fresh
        // is complete.
        std::unordered_set<std::string_view> present(read.begin(), read.end());
        std::vector<std::string_view> fresh;
        for (const ImportCard& card : plan.cards) {
            if (card.outcome == CardOutcome::New && card.chosen && present.insert(card.line).second) {
                fresh.push_back(card.line);
            }
        }
        // False means there is nothing to write; the function then returns an empty result and
        // leaves the identities untouched.
        if (fresh.empty() && replaced.empty()) {
            return false;
        }
        if (!fresh.empty()) {
            read = InsertAllInOrder(read, fresh, added.positions);
        }
        added.lines.assign(fresh.begin(), fresh.end());
        added.updated = replaced.size();
        // Past here the file is written: a cancel now is too late.
        if (progress != nullptr) {
            progress->Commit();
        }
        return true;
    };
    ChangeAllLines(file, lines, change, written, keyed);
    if (added.lines.empty() && added.updated == 0) {
        return added;
    }
    added.written = written;
    // The positions are those in the finished list, so the step is made from lines as they stand
    // after the save.
    EditStep adds = added.lines.empty() ? EditStep() : AddedLinesStep(lines, added.positions);
    // The parts keep the order in which the file was changed: replaces by their place before the
    // adds, then the adds. At least one part exists, since an import that changed nothing has
    // returned above.
    added.step.parts = std::move(replaced);
    std::move(adds.parts.begin(), adds.parts.end(), std::back_inserter(added.step.parts));
    added.step.index = added.step.parts.front().index;

    for (const ImportCard* card : updates) {
        // The identity must follow the record to its new line before Find can look it up there. A
        // UID the record already has is kept and the card's fills only an empty one, while a
        // reading the card brought replaces the old one. The identity is copied before Set, as
        // kept points into the store.
        identities.Move(card->before, card->line);
        const RecordIdentity* kept = identities.Find(card->line);
        RecordIdentity identity = kept ? *kept : RecordIdentity();
        if (identity.uid.empty()) {
            identity.uid = card->record.uid;
        }
        if (CameWithReading(card->record)) {
            identity.reading = card->record.reading;
        }
        identities.Set(card->line, identity);
    }
    for (const ImportCard& card : plan.cards) {
        // A card with neither UID nor reading of its own has nothing to remember and gets no
        // entry. Identities change only after the file was written, so a save that throws leaves
        // them as they were; storing them is up to the caller.
        if (card.outcome == CardOutcome::New && card.chosen &&
            (!card.record.uid.empty() || CameWithReading(card.record))) {
            identities.Set(card.line, IdentityFrom(card.record));
        }
    }
    return added;
}

}  // namespace kanadex
