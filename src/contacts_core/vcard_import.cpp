#include "contacts_core/vcard_import.h"

#include "platform/code_page.h"
#include "records/data_file.h"
#include "records/line_order.h"
#include "contacts_core/reading_key.h"
#include "readings/name_readings.h"
#include "records/record_line.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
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

std::string Component(const std::vector<std::string>& components, std::size_t index) {
    return index < components.size() ? components[index] : std::string();
}

std::string TextOf(const VCard& card, std::string_view name) {
    const VCardProperty* property = card.Find(name);
    return property ? VCardText(*property) : std::string();
}

std::string FamilyGiven(const VCardProperty& n) {
    const std::vector<std::string> parts = VCardComponents(n);
    return JoinNonEmpty({Component(parts, 0), Component(parts, 1)});
}

std::string NameOf(const VCard& card) {
    // A card this program wrote holds the name in FN byte for byte; N holds it cut in two.
    if (card.Find("X-KANADEX-KEY") && card.Find("FN")) {
        return TextOf(card, "FN");
    }
    if (const VCardProperty* n = card.Find("N")) {
        if (std::string name = FamilyGiven(*n); !name.empty()) {
            return name;
        }
    }
    if (const std::string fn = TextOf(card, "FN"); !fn.empty()) {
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
        const std::vector<std::string> sortAs =
            VCardComponents(n->Parameter("SORT-AS"), true, ',');
        readings.push_back(JoinNonEmpty(sortAs));
    }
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
    if (!key.unmappable.empty() || key.bytes.empty() || key.bytes == "0" ||
        key.bytes.find_first_of(",\r\n\x1a") != std::string::npos) {
        return std::nullopt;
    }
    return key.bytes;
}

CardField KindOf(const VCardProperty& tel) {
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
    return JoinNonEmpty({code.empty() ? "" : "〒" + code, Component(p, 4), Component(p, 3),
                         Component(p, 2), Component(p, 1), Component(p, 0), Component(p, 6)});
}

}  // namespace

ContactRecord RecordFromCard(const VCard& card, const ContactsHeader& header,
                             const std::array<CardField, 4>& fields, const std::string& unknownKey,
                             NameReadings* nameReadings) {
    ContactRecord record;
    record.name = NameOf(card);

    std::vector<std::string> readings = ReadingsOf(card, record.name);
    // A card without a reading of its own is filed by the reading of its family name.
    std::optional<NameReading> family;
    if (nameReadings != nullptr && readings.size() == 1 && readings.front() == record.name) {
        family = nameReadings->FamilyReading(record.name);
        if (family) {
            readings.insert(readings.begin(), family->text);
        }
    }
    if (const std::optional<std::string> own = OwnKey(card)) {
        record.key = *own;
        record.ownKey = true;
        record.reading = readings.empty() ? std::string() : readings.front();
    } else {
        record.keyFromReading = false;
        record.key = unknownKey;
        for (const std::string& reading : readings) {
            if (const std::optional<std::string> key = KeyFromReading(reading)) {
                record.reading = reading;
                record.key = *key;
                record.keyFromReading = true;
                break;
            }
        }
    }
    record.readingGuessed = family && family->guessed && record.reading == family->text;

    std::vector<std::pair<CardField, std::string>> values;
    for (const VCardProperty& property : card.properties) {
        if (property.name == "TEL") {
            values.emplace_back(KindOf(property), NumberOf(property));
        } else if (property.name == "EMAIL") {
            values.emplace_back(CardField::Mail, VCardText(property));
        }
    }
    std::erase_if(values, [](const auto& value) { return value.second.empty(); });
    std::vector<bool> taken(values.size(), false);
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
    for (const VCardProperty* org : card.All("ORG")) {
        AppendLines(record.memoLines, JoinNonEmpty(VCardComponents(*org)));
    }
    if (const std::string birthday = TextOf(card, "BDAY"); !birthday.empty()) {
        AppendLines(record.memoLines, "誕生日 " + birthday);
    }
    for (std::size_t v = 0; v < values.size(); ++v) {
        if (!taken[v]) {
            AppendLines(record.memoLines, MemoLabel(values[v].first) + values[v].second);
        }
    }
    return record;
}

namespace {

// The record rules applied to every value of a record, into its line.
void Store(ImportCard& card, bool substitute) {
    const ContactRecord& r = card.record;
    auto store = [&](const std::string& utf8) {
        StoredText stored = StoreText(utf8, substitute);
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
    if (!card.unstorable.empty() && !substitute) {
        card.outcome = CardOutcome::Unstorable;
    }
}

// A set of at most a given number of texts, none of them empty, seen through views. Open
// addressing in one block of slots, kept at most half full: a set of every line of a file is
// made and dropped without an allocation per line.
class ViewSet {
public:
    explicit ViewSet(std::size_t most) : slots_(std::bit_ceil(2 * most + 2)) {}
    bool contains(std::string_view text) const { return !slots_[Slot(text)].empty(); }
    void insert(std::string_view text) { slots_[Slot(text)] = text; }

private:
    // Where text is, or the free slot where it would go.
    std::size_t Slot(std::string_view text) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = std::hash<std::string_view>{}(text) & mask;
        while (!slots_[slot].empty() && slots_[slot] != text) {
            slot = (slot + 1) & mask;
        }
        return slot;
    }
    std::vector<std::string_view> slots_;
};

// What tells a duplicate: name and first detail field, and the key for a card with its own.
// The sets hold views into the lines, which must outlive them; at most more lines are added
// after those given.
class KnownRecords {
public:
    KnownRecords(const LineList& lines, std::size_t more)
        : named_(lines.size() + more), keyed_(lines.size() + more) {
        for (const std::string_view line : lines) {
            if (GetFieldView(line, 1) != "0") {
                Add(line);
            }
        }
    }
    bool Knows(const ImportCard& card) const {
        std::string built;
        return card.record.ownKey ? keyed_.contains(Identity(card.line, 1, built))
                                  : named_.contains(Identity(card.line, 2, built));
    }
    void Add(std::string_view line) {
        Insert(named_, line, 2);
        Insert(keyed_, line, 1);
    }

private:
    // Fields from the first given to the first detail field, joined by commas, which no field
    // holds, so never empty. In a line of three fields or more that is the line's own text from the
    // first field's start on; a shorter line's fields are joined into built.
    static std::string_view Identity(std::string_view line, int first, std::string& built) {
        const std::size_t nameStart = line.find(',') + 1;
        const std::size_t detailStart = nameStart == 0 ? 0 : line.find(',', nameStart) + 1;
        if (detailStart == 0) {
            for (int n = first; n <= 3; ++n) {
                built.append(GetFieldView(line, n)).append(n < 3 ? "," : "");
            }
            return built;
        }
        const std::size_t start = first == 1 ? 0 : nameStart;
        return line.substr(start, line.find(',', detailStart) - start);
    }
    void Insert(ViewSet& set, std::string_view line, int first) {
        std::string built;
        const std::string_view identity = Identity(line, first, built);
        set.insert(built.empty() ? identity : std::string_view(built_.emplace_back(built)));
    }
    ViewSet named_;
    ViewSet keyed_;
    std::deque<std::string> built_;  // identities of short lines, kept where they never move
};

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

ImportPlan PlanImport(const std::vector<VCard>& cards, const ContactsHeader& header,
                      const std::array<CardField, 4>& fields, const std::string& unknownKey,
                      bool substitute, const LineList& fileLines, NameReadings* readings) {
    ImportPlan plan;
    // Reserved so that the known lines of the cards before never move.
    plan.cards.reserve(cards.size());
    KnownRecords known(fileLines, cards.size());
    for (const VCard& card : cards) {
        ImportCard& imported = plan.cards.emplace_back();
        imported.record = RecordFromCard(card, header, fields, unknownKey, readings);
        Store(imported, substitute);
        if (imported.outcome == CardOutcome::New &&
            imported.record.name.find_first_not_of(" \t") == std::string::npos) {
            imported.outcome = CardOutcome::Nameless;
        }
        if (imported.outcome == CardOutcome::New) {
            if (known.Knows(imported)) {
                imported.outcome = CardOutcome::Duplicate;
            } else {
                known.Add(imported.line);
            }
        }
    }
    return plan;
}

std::vector<VCard> ReadVCardFiles(const std::vector<std::string>& paths) {
    std::vector<VCard> cards;
    for (const std::string& path : paths) {
        std::vector<std::string> files{path};
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            files.clear();
            for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
                std::string extension = entry.path().extension().string();
                std::transform(extension.begin(), extension.end(), extension.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (extension == ".vcf" && !entry.is_directory()) {
                    files.push_back(entry.path().string());
                }
            }
            if (error) {
                throw EInOutError(path + ": " + error.message(), error.value());
            }
            std::sort(files.begin(), files.end());
        }
        for (const std::string& file : files) {
            try {
                std::vector<VCard> read = ReadVCards(LoadFileBytes(file));
                std::move(read.begin(), read.end(), std::back_inserter(cards));
            } catch (const VCardError& bad) {
                throw VCardError(file + ": " + bad.what());
            }
        }
    }
    return cards;
}

AddedLines ImportIntoFile(const std::string& file, const ImportPlan& plan) {
    AddedLines added;
    LineList lines;
    FileStamp written;
    KeyedLines keyed;
    // The way every change of a data file is written: lines another program writes meanwhile are
    // kept, and the plan is applied again to the file as it then is.
    const LineChange change = [&](LineList& read) {
        added = {};
        const KnownRecords known(read, 0);
        std::vector<std::string_view> fresh;
        for (const ImportCard& card : plan.cards) {
            if (card.outcome == CardOutcome::New && !known.Knows(card)) {
                fresh.push_back(card.line);
            }
        }
        if (fresh.empty()) {
            return false;
        }
        read = InsertAllInOrder(read, fresh, added.positions);
        added.lines.assign(fresh.begin(), fresh.end());
        return true;
    };
    ChangeAllLines(file, lines, change, written, keyed);
    if (!added.lines.empty()) {
        added.step = AddedLinesStep(lines, added.positions);
        added.written = written;
    }
    return added;
}

}  // namespace kanadex
