#pragma once

#include "contacts_core/contact_fields.h"
#include "contacts_core/identity_store.h"
#include "contacts_core/sync_state.h"
#include "platform/file_stamp.h"
#include "records/edit_history.h"
#include "records/line_list.h"

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kanadex {

class NameReadings;

// A card as the server holds it now: its text in UTF-8.
struct ServerCard {
    std::string href;
    std::string etag;
    std::string vcard;
};

// The address book as it is now: every href it holds with its ETag, and the text of every card
// whose href the last sync did not agree on or whose ETag is another now. Hrefs are paths as
// the server writes them; percent-escapes are compared by what they stand for.
struct ServerView {
    std::map<std::string, std::string> etags;
    std::vector<ServerCard> fetched;
};

// A request to make of the server. A Create is a PUT with If-None-Match: *, an Update a PUT with
// If-Match: etag, a Delete a DELETE with If-Match: etag.
struct ServerAction {
    enum class Kind { Create, Update, Delete };
    Kind kind = Kind::Create;
    std::string href;
    std::string etag;
    std::string vcard;  // what a PUT sends, UTF-8
};

// A change of the data file: an add (after), a replace (before into after) or a remove
// (before), found at beforeIndex or, where the file has changed meanwhile, by its bytes. A line
// that stays takes identity.
struct SyncLineChange {
    std::optional<std::string> before;
    std::size_t beforeIndex = 0;
    std::optional<std::string> after;
    RecordIdentity identity;
};

// A card that cannot come in: a character CP932 cannot hold (listed), or no name at all. It
// stays on the server as it is and is listed again at every sync until it can.
struct RefusedCard {
    std::string href;
    std::string name;  // UTF-8; empty for a card without one
    std::vector<char32_t> unstorable;
};

// A record that cannot go out: bytes that are no text of CP932 or that another code of it
// stands for too, so that the record would come back with other bytes.
struct StayingRecord {
    std::string line;
};

struct SyncCounts {
    std::size_t added = 0;
    std::size_t updated = 0;
    std::size_t deleted = 0;
};

struct SyncReport {
    SyncCounts local;
    SyncCounts server;
    std::vector<std::string> conflicts;  // the names (UTF-8) of records both sides changed
    std::vector<RefusedCard> cannotComeIn;
    std::vector<StayingRecord> cannotGoOut;
    // More than a fifth of the data file's records or of the address book's cards would be
    // deleted: the caller asks before it goes on, or refuses.
    bool massDelete = false;
};

// What both sides agree on once the sync is done. Where a PUT is made, the ETag is the one it
// answers (etagFromPut); where a line changes, the card is agreed only if the change is made.
struct AgreedCard {
    SyncedCard card;
    bool etagFromPut = false;
    std::optional<std::size_t> change;  // index into SyncPlan::local
};

struct SyncPlan {
    std::vector<SyncLineChange> local;
    std::vector<ServerAction> server;
    std::vector<AgreedCard> agreed;
    SyncReport report;
};

// What to do on each side so that the data file's records and the address book's cards are the
// same again, from what each side did since the last sync (state.Last()). A record is known by
// its UID (RecordUids), or by its line as last agreed where its identity was lost.
//
//   server \ data file  unchanged        changed             deleted
//   unchanged           -                PUT If-Match        DELETE If-Match
//   changed             replace line     conflict            add the card back
//   deleted             remove line      PUT as new          -
//
// A card new to the server is added under the key its reading gives (as the import files it),
// unless it is the same person (by the import's rule) as a record the last sync did not hold:
// then the two are merged as an import would update the record, and the record goes out again
// where the card lacked something of it. A record new to the file is PUT as new at the address
// book's path + its UID + ".vcf". A conflict is none where the card and the line say the same;
// otherwise the card's version lands beside the record under the same key, with a UID of its
// own, and goes out as new, while the record is PUT over the card. A replaced record keeps its
// key. Cards and records convert exactly as the vCard import and export convert them.
// Throws std::invalid_argument when state has no link, or when a card ServerView must hold was
// not fetched.
SyncPlan PlanSync(const LineList& lines, const IdentityStore& identities, const SyncState& state,
                  const ServerView& server, const ContactsHeader& header,
                  const std::array<CardField, 4>& fields, const std::string& unknownKey,
                  NameReadings* readings = nullptr);

// The local side of a sync as done: the changes made, one step to take back, the file's stamp.
struct SyncApplied {
    std::vector<bool> done;  // for each of SyncPlan::local
    EditStep step;           // no parts when nothing was written
    FileStamp written;       // as ChangeAllLines tells it
};

// The plan's changes of the data file in one crash-safe save, every replace and remove first,
// where its line still is, then every add where adding the record alone would put it, unless
// the line is there already. Lines another program wrote meanwhile are kept. identities follow:
// a replaced record keeps its identity and takes the card's, an added one takes its card's, and
// every agreed record keeps its UID from now on; the caller saves them.
SyncApplied ApplySync(const std::string& file, const SyncPlan& plan, IdentityStore& identities);

// What the sync leaves agreed, for SyncState::Synced, once every server action has succeeded
// and the local side is applied: putEtags holds the ETag each PUT answered, by href (none where
// it gave none: the next sync then fetches the card). A card whose line change was not made is
// left out, to be compared afresh next time.
LastSync NextSync(const SyncPlan& plan, const SyncApplied& applied,
                  const std::map<std::string, std::string>& putEtags, std::string syncToken);

// The path of a new card: the address book URL's path + the UID percent-escaped + ".vcf".
std::string NewCardHref(const std::string& addressBookUrl, const std::string& uid);

}  // namespace kanadex
