#pragma once

#include "contacts_core/contact_fields.h"
#include "records/edit_history.h"
#include "records/line_list.h"
#include "contacts_core/vcard_reader.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace kanadex {

class NameReadings;

// The first group tab's key, where a card without a usable reading goes unless told otherwise.
inline const std::string kDefaultUnknownKey = "1";

// One card as a record, in UTF-8 for showing.
struct ContactRecord {
    std::string name;
    std::string reading;   // what the key came from; empty when there was none
    bool readingGuessed = false;  // the reading is the guess of the family name
    std::string key;       // CP932
    bool keyFromReading = true;  // false: no usable reading, the key is the unknown key
    bool ownKey = false;         // the key is the card's X-KANADEX-KEY
    std::array<std::string, 4> details;
    std::vector<std::string> memoLines;
};

// The name is N as "family given", else FN, else ORG. The key is the card's X-KANADEX-KEY, else
// the one its reading gives (X-PHONETIC-*, SOUND;X-IRMC-N, the SORT-AS of N, with readings the
// reading of the family name, typed or guessed, then the name), else unknownKey. Each detail field takes the first number or address of its kind not yet taken;
// the memo holds the NOTE lines, the address, the organisation, the birthday and every number
// or address left over.
ContactRecord RecordFromCard(const VCard& card, const ContactsHeader& header,
                             const std::array<CardField, 4>& fields, const std::string& unknownKey,
                             NameReadings* readings = nullptr);

// A card without a name (no N, FN or ORG with text) would become a record that no row of the
// name list could show: it is left out, and counted.
enum class CardOutcome { New, Duplicate, Unstorable, Nameless };

struct ImportCard {
    ContactRecord record;
    std::string line;  // CP932, as it would be stored
    std::vector<char32_t> unstorable;  // characters CP932 cannot hold, in text order
    CardOutcome outcome = CardOutcome::New;
};

// Every card of an import and what becomes of it. A card whose name and first detail field
// equal those of a record of the file, or of a card before it, is a duplicate; for a card with
// its own key (which this program wrote) the key must be equal too, since a timetable holds the
// same train under several tabs. A card with
// characters CP932 cannot hold is stored with "〓" for each when substitute is set, and
// otherwise left out.
struct ImportPlan {
    std::vector<ImportCard> cards;
    std::size_t Count(CardOutcome outcome) const;
    std::size_t UnknownKeys() const;  // of the new cards
};

ImportPlan PlanImport(const std::vector<VCard>& cards, const ContactsHeader& header,
                      const std::array<CardField, 4>& fields, const std::string& unknownKey,
                      bool substitute, const LineList& fileLines, NameReadings* readings = nullptr);

// The cards of vCard files; a folder stands for the .vcf files in it, in name order. Throws
// VCardError naming the file, or EInOutError when one cannot be read.
std::vector<VCard> ReadVCardFiles(const std::vector<std::string>& paths);

// Where the lines added to a file went, in ascending order, the lines themselves, and the
// change as one step to take back.
struct AddedLines {
    std::vector<std::size_t> positions;
    std::vector<std::string> lines;
    EditStep step;
    FileStamp written;  // as ChangeAllLines tells it
};

// The new lines of a plan each go where adding the record alone would put it, and the file is
// saved once, crash-safe. The file is read again first: a card that is a duplicate of a record
// written meanwhile is left out. Returns what was added; nothing is written when nothing is new.
AddedLines ImportIntoFile(const std::string& file, const ImportPlan& plan);

}  // namespace kanadex
