#pragma once

#include "contacts_core/contact_fields.h"
#include "contacts_core/identity_store.h"
#include "contacts_core/vcard_reader.h"
#include "platform/work_progress.h"
#include "records/edit_history.h"
#include "records/line_list.h"

#include <array>
#include <cstddef>
#include <optional>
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
    std::string uid;                  // the card's UID; empty when it has none
    std::vector<std::string> phones;  // every number and address of the card, as written
    std::vector<std::string> mails;
};

// The name is N as "family given", else FN, else ORG; a name in Latin letters is FN as written
// ("John Smith"). The key is the card's X-KANADEX-KEY, else the one its reading gives
// (X-PHONETIC-*, SOUND;X-IRMC-N, the SORT-AS of N, with readings the reading of the family name,
// typed or guessed, then the name), else unknownKey. Each detail field takes the first number or
// address of its kind not yet taken; the memo holds the NOTE lines, the address, the
// organisation with the title, the birthday, the nickname, the web addresses, the categories,
// the group and every number or address left over.
ContactRecord RecordFromCard(const VCard& card, const ContactsHeader& header,
                             const std::array<CardField, 4>& fields, const std::string& unknownKey,
                             NameReadings* readings = nullptr);

// What a record that came from a card keeps beside its line: the card's UID, and the reading
// it came with (not a guess).
RecordIdentity IdentityFrom(const ContactRecord& record);

// A card without a name (no N, FN or ORG with text) would become a record that no row of the
// name list could show: it is left out, and counted.
enum class CardOutcome { New, Update, Duplicate, Unstorable, Nameless };

struct ImportCard {
    ContactRecord record;
    std::string line;  // CP932, as it would be stored
    std::vector<char32_t> unstorable;  // characters CP932 cannot hold, in text order
    CardOutcome outcome = CardOutcome::New;
    // An update, or a duplicate of a record: the record's line as it was, and where it stood
    // among the file's lines. Empty for a duplicate of a card before.
    std::string before;
    std::size_t beforeIndex = 0;
    bool chosen = true;  // the user leaves a new card or an update in the import
    bool substitute = false;  // "〓" stands for what CP932 cannot hold
};

// The same person: a card and a record are when the card's UID is the record's, or when their
// names are equal once width, kana type and blanks are folded away and they share a phone number
// (its digits) or a mail address (in any letter case). Empty values never match. A card of this
// program's own (with its key) is the same only as a record under that key, since a timetable
// holds the same train under several tabs.
//
// Every card of an import and what becomes of it: a card that is no one known is new; the same
// person as a record, it updates that record (which keeps its key) unless nothing would change,
// and then it is a duplicate, as it is when that record or a card before it was already taken.
// A card with characters CP932 cannot hold is stored with "〓" for each when substitute is set,
// and otherwise left out. A new card whose key no tab of the data file shows goes under
// unknownKey, which must be one a tab shows.
//
// With progress, the cards are counted off as they are planned and a cancel ends the plan with
// WorkCancelled.
struct ImportPlan {
    std::vector<ImportCard> cards;
    std::size_t Count(CardOutcome outcome) const;
    std::size_t UnknownKeys() const;  // of the new cards
};

// One card as the import takes it, before it is compared with anyone: its record under the key
// its reading gives where a tab shows that key (else unknownKey), its line, and whether it is
// Unstorable or Nameless; otherwise it is New.
ImportCard ImportedCard(const VCard& card, const ContactsHeader& header,
                        const std::array<CardField, 4>& fields, const std::string& unknownKey,
                        bool substitute, NameReadings* readings = nullptr);

ImportPlan PlanImport(const std::vector<VCard>& cards, const ContactsHeader& header,
                      const std::array<CardField, 4>& fields, const std::string& unknownKey,
                      bool substitute, const LineList& fileLines,
                      const IdentityStore& identities = IdentityStore(),
                      NameReadings* readings = nullptr, WorkProgress* progress = nullptr);

// A new card filed under another key (CP932), its line made again.
void FileUnder(ImportCard& card, const std::string& key);

// The reading of a new card as the user gives it (UTF-8, kana): the card goes under the kana key
// it starts with, where header shows that key; otherwise it stays under its key.
void SetReading(ImportCard& card, const std::string& reading, const ContactsHeader& header);

// The cards of vCard files; a folder stands for the .vcf files in it, in name order. Throws
// VCardError naming the file, or EInOutError when one cannot be read; with progress, a cancel
// is heeded before each file with WorkCancelled.
std::vector<VCard> ReadVCardFiles(const std::vector<std::string>& paths,
                                  WorkProgress* progress = nullptr);

// Where the lines added to a file went, in ascending order, the lines themselves, how many
// records were updated, and the whole change as one step to take back.
struct AddedLines {
    std::vector<std::size_t> positions;
    std::vector<std::string> lines;
    std::size_t updated = 0;
    EditStep step;
    FileStamp written;  // as ChangeAllLines tells it
};

// The chosen updates of a plan replace their records where they stand, and the chosen new lines
// each go where adding the record alone would put it; the file is saved once, crash-safe. The
// file is read again first: an update whose record has changed meanwhile, and a new line that
// is in the file already, are left out. Returns what was done; nothing is written when nothing
// changes. identities follow: an updated record keeps its identity, a new one takes its card's
// UID and reading; the caller saves them. With progress, a cancel before the file is written
// throws WorkCancelled and leaves the file and identities as they were; the write commits it.
AddedLines ImportIntoFile(const std::string& file, const ImportPlan& plan,
                          IdentityStore& identities, WorkProgress* progress = nullptr);

}  // namespace kanadex
