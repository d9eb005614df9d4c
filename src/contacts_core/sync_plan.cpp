/*
 * Plans and applies a two-way sync between the data file and an address book on a server. PlanSync
 * compares three states, the cards agreed on last time, the present lines and the server's ETags,
 * and collects line changes, server actions, agreed cards and a report without touching either
 * side. ApplySync then writes the line changes and carries the identities along. NextSync needs
 * the results of both sides, the applied changes and the ETags of the puts, to make the state that
 * the next plan starts from.
 */
#include "contacts_core/sync_plan.h"

#include "contacts_core/vcard_export.h"
#include "contacts_core/vcard_import.h"
#include "contacts_core/vcard_reader.h"
#include "platform/checksum.h"
#include "platform/code_page.h"
#include "records/data_file.h"
#include "records/line_order.h"
#include "records/record_line.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace kanadex {
namespace {

bool IsUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '~';
}

// Works byte by byte, so a UTF-8 character becomes one escape for each of its bytes. Without
// keepSlashes a slash is escaped too, as a single path segment needs.
std::string PercentEscaped(std::string_view text, bool keepSlashes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : text) {
        if (IsUnreserved(c) || (keepSlashes && c == '/')) {
            escaped += c;
        } else {
            // A plain char may be negative, which would give a wrong index into kHex.
            const auto byte = static_cast<unsigned char>(c);
            escaped += {'%', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return escaped;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One href however the server escapes it: "%40", "%4a" and "@", "J" are the same.
std::string CanonicalHref(std::string_view href) {
    std::string plain;
    for (std::size_t i = 0; i < href.size(); ++i) {
        // Both digits must exist before they are read. A "%" without two hex digits after it is
        // kept as a character and comes out as "%25".
        const int high = i + 2 < href.size() ? HexValue(href[i + 1]) : -1;
        const int low = i + 2 < href.size() ? HexValue(href[i + 2]) : -1;
        if (href[i] == '%' && high >= 0 && low >= 0) {
            plain += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            plain += href[i];
        }
    }
    // Escaping the decoded text anew gives one spelling: "/a%4a@" is decoded to "/aJ@" and becomes
    // "/aJ%40".
    return PercentEscaped(plain, true);
}

// The path of an address book's URL, ending in "/".
std::string UrlPath(std::string_view url) {
    if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) {
        const std::size_t slash = url.find('/', scheme + 3);
        url = slash == std::string_view::npos ? std::string_view("/") : url.substr(slash);
    }
    url = url.substr(0, url.find_first_of("?#"));
    std::string path(url);
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

// A record whose bytes come back the same from UTF-8: no invalid bytes, and none of the codes
// that CP932 holds twice in the form it does not give back.
bool Travels(std::string_view line) {
    const Cp932Encoding back = Utf8ToCp932(Cp932ToUtf8(line));
    return back.unmappable.empty() && back.bytes == line;
}

std::string NameOf(std::string_view line) { return Cp932ToUtf8(GetFieldView(line, 2)); }

// Builds one plan and is then spent, since Plan moves the result out. Each record line is claimed
// at most once through claimed_, so that later steps treat just the unclaimed ones as new. The
// constructor's arguments are held by reference and must outlive the planner.
class Planner {
public:
    Planner(const LineList& lines, const IdentityStore& identities, const SyncLink& link,
            const ServerView& server, const ContactsHeader& header,
            const std::array<CardField, 4>& fields, const std::string& unknownKey,
            NameReadings* readings)
        : lines_(lines), identities_(identities), link_(link), header_(header), fields_(fields),
          unknownKey_(unknownKey), readings_(readings), uids_(RecordUids(lines, identities)),
          claimed_(lines.size(), false) {
        // Lines without a UID are the header and blanks, and stay out of both indexes. Where two
        // lines share a UID, byUid_ holds the first; byLine_ holds repeated lines too.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!uids_[i].empty()) {
                byUid_.emplace(uids_[i], i);
                byLine_.emplace(lines[i], i);
            }
        }
        for (const auto& [href, etag] : server.etags) {
            etags_.emplace(CanonicalHref(href), std::pair{href, etag});
        }
        for (const ServerCard& card : server.fetched) {
            fetched_.emplace(CanonicalHref(card.href), &card);
        }
    }

    SyncPlan Plan(const LastSync& last) {
        // The order matters: Compare claims the records known from the last sync, ServerNew pairs
        // unknown cards with what is left, and LocalNew sends out the rest. Run earlier, LocalNew
        // would create second cards for records that already have one.
        for (const SyncedCard& card : last.cards) {
            known_.insert(CanonicalHref(card.href));
            Compare(card);
        }
        ServerNew();
        LocalNew();
        Count();
        return std::move(plan_);
    }

private:
    // The record the last sync agreed on as card: by its UID, else by its line.
    std::optional<std::size_t> Claim(const SyncedCard& card) {
        std::optional<std::size_t> found;
        // The UID finds a record that was edited since, because its identity moved with the edit.
        // The line finds an unchanged record whose identity was lost. A record claimed by an
        // earlier card is passed over in both.
        if (const auto byUid = byUid_.find(card.uid);
            byUid != byUid_.end() && !claimed_[byUid->second]) {
            found = byUid->second;
        } else {
            const auto [first, end] = byLine_.equal_range(card.line);
            for (auto at = first; at != end && !found; ++at) {
                if (!claimed_[at->second]) {
                    found = at->second;
                }
            }
        }
        if (found) {
            claimed_[*found] = true;
        }
        return found;
    }

    // Settles one card of the last sync by what became of it on each side. A card that gets no
    // entry in plan_.agreed here is forgotten by the next sync.
    void Compare(const SyncedCard& was) {
        const std::optional<std::size_t> local = Claim(was);
        const auto now = etags_.find(CanonicalHref(was.href));
        if (now == etags_.end()) {
            if (!local) {
                return;
            }
            // The server deleted the card. An untouched record follows it, but one edited here
            // since then outlives the deletion and goes out as a new card.
            if (lines_[*local] == was.line) {
                Remove(*local);
            } else {
                Create(*local, uids_[*local]);
            }
            return;
        }
        const auto& [href, etag] = now->second;
        // An equal ETag means the server's card is unchanged, so its text is not needed. An empty
        // one, left by a put whose ETag was not learnt, proves nothing, and the card is treated as
        // changed.
        if (!was.etag.empty() && etag == was.etag) {
            if (!local) {
                // The record is gone here while the card stayed the same, so the deletion goes to
                // the server, with the ETag it was decided on.
                plan_.server.push_back({ServerAction::Kind::Delete, href, etag, ""});
            } else if (lines_[*local] == was.line || !GoesOut(*local)) {
                // A changed record that cannot go out keeps the old agreement, so the next sync
                // sees it as changed again and lists it again.
                plan_.agreed.push_back({was, false, std::nullopt});
            } else {
                Put(ServerAction::Kind::Update, href, etag, lines_[*local], uids_[*local]);
            }
            return;
        }
        const std::optional<VCard> vcard = Fetched(now->first, href);
        // The card is filed under the key the record has now, else under its key at the last sync
        // if the header still shows it. Otherwise the key found by the import stands.
        std::optional<std::string> key;
        if (local) {
            key = GetField(lines_[*local], 1);
        } else if (const std::string wasKey = GetField(was.line, 1); header_.ShowsKey(wasKey)) {
            key = wasKey;
        }
        ImportCard card = Convert(href, vcard, key);
        if (card.outcome != CardOutcome::New) {
            plan_.agreed.push_back({was, false, std::nullopt});  // compared again, and listed again, next time
            return;
        }
        RecordIdentity identity = IdentityFrom(card.record);
        if (identity.uid.empty()) {
            identity.uid = was.uid;
        }
        const SyncedCard agreed{href, etag, identity.uid, card.line};
        // Deleted here but changed on the server: the server's change wins and the record comes
        // back.
        if (!local) {
            plan_.agreed.push_back({agreed, false, Add(card.line, identity)});
            return;
        }
        const std::string line(lines_[*local]);
        // Either the server alone changed, and its line replaces the record, or both sides arrived
        // at the same line and just the new ETag is noted.
        if (line == was.line || card.line == line) {
            std::optional<std::size_t> change;
            if (card.line != line) {
                change = Replace(*local, card.line, identity);
            }
            plan_.agreed.push_back({agreed, false, change});
            return;
        }
        // The server holds exactly what this record exports, as after an earlier put whose ETag
        // was not learnt. The local line is agreed on and nothing is sent.
        if (vcard && CardText(href) == Export(line, uids_[*local])) {
            plan_.agreed.push_back({{href, etag, uids_[*local], line}, false, std::nullopt});
            return;
        }
        // Both changed: the server's version lands beside the record as a record of its own.
        plan_.report.conflicts.push_back(NameOf(line));
        // The suffix is made from the ETag and the text, so the copy gets a UID apart from the
        // original, and the same server version gives the same UID each time.
        identity.uid += "-" + Hex16(Checksum(etag + "\n" + CardText(href)));
        const std::size_t added = Add(card.line, identity);
        const std::string copyHref = NewCardHref(link_.addressBookUrl, identity.uid);
        // The copy needs a card of its own, because the original card is about to be overwritten
        // with the local version. Its identity is passed to Export directly, as the new line is
        // not in the store yet.
        plan_.server.push_back({ServerAction::Kind::Create, copyHref, "",
                                Export(card.line, identity.uid, &identity)});
        plan_.agreed.push_back({{copyHref, "", identity.uid, card.line}, true, added});
        if (GoesOut(*local)) {
            Put(ServerAction::Kind::Update, href, etag, line, uids_[*local]);
        }
    }

    // The cards new to the server: each is added, or merged with the same person among the
    // records the last sync did not hold.
    void ServerNew() {
        std::vector<std::pair<std::string, std::string>> hrefs;  // as the server writes it, ETag
        std::vector<VCard> cards;
        for (const auto& [canonical, server] : etags_) {
            // Cards that Compare has dealt with are skipped, including those that had to be left
            // as they were.
            if (known_.contains(canonical)) {
                continue;
            }
            const std::optional<VCard> vcard = Fetched(canonical, server.first);
            if (!vcard) {
                plan_.report.cannotComeIn.push_back({server.first, "", {}});
                continue;
            }
            // hrefs and cards grow together, so that index c below means the same card in both and
            // in the import's result.
            hrefs.push_back(server);
            cards.push_back(*vcard);
        }
        LineList unsynced;
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (!uids_[i].empty() && !claimed_[i]) {
                unsynced.push_back(lines_[i]);
                at.push_back(i);
            }
        }
        const ImportPlan import = PlanImport(cards, header_, fields_, unknownKey_, false, unsynced,
                                             identities_, readings_);
        for (std::size_t c = 0; c < import.cards.size(); ++c) {
            const ImportCard& card = import.cards[c];
            const auto& [href, etag] = hrefs[c];
            if (card.outcome == CardOutcome::Unstorable || card.outcome == CardOutcome::Nameless) {
                plan_.report.cannotComeIn.push_back({href, card.record.name, card.unstorable});
                continue;
            }
            RecordIdentity identity = IdentityFrom(card.record);
            if (identity.uid.empty()) {
                // A card without a UID gets one made from its line, so the same line gives the
                // same UID.
                identity.uid = "kanadex-" + Hex16(Checksum(card.line));
            }
            // A duplicate with an empty before has no record here to be paired with and is handled
            // as an added line.
            const bool paired = card.outcome == CardOutcome::Update ||
                                (card.outcome == CardOutcome::Duplicate && !card.before.empty());
            if (!paired) {
                const std::size_t added = Add(card.line, identity);
                plan_.agreed.push_back({{href, etag, identity.uid, card.line}, false, added});
                continue;
            }
            const std::size_t local = at[card.beforeIndex];
            // Keeps LocalNew from sending the paired record out as a second card.
            claimed_[local] = true;
            std::optional<std::size_t> change;
            if (card.outcome == CardOutcome::Update) {
                change = Replace(local, card.line, identity);
            }
            // Where the record held more than the card, the merged record goes out too.
            ImportCard alone = ImportedCard(cards[c], header_, fields_, unknownKey_, false,
                                            readings_);
            // Both lines are put under the same key before they are compared, so that a difference
            // in key alone does not send the card back.
            FileUnder(alone, GetField(card.line, 1));
            if (alone.line != card.line && Travels(card.line)) {
                plan_.server.push_back({ServerAction::Kind::Update, href, etag,
                                        Export(card.line, identity.uid, &identity)});
                // The card is about to change on the server, so its present ETag is dropped and
                // the one from the put is awaited.
                plan_.agreed.push_back({{href, "", identity.uid, card.line}, true, change});
            } else {
                plan_.agreed.push_back({{href, etag, identity.uid, card.line}, false, change});
            }
        }
    }

    // The records new to the data file go out as new cards.
    void LocalNew() {
        // Runs after ServerNew, so a record still unclaimed has no counterpart among the server's
        // readable cards.
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (!uids_[i].empty() && !claimed_[i]) {
                Create(i, uids_[i]);
            }
        }
    }

    // The href is made from the UID, so a record whose card was deleted on the server may come
    // back at another place than before.
    void Create(std::size_t local, const std::string& uid) {
        const std::string href = NewCardHref(link_.addressBookUrl, uid);
        // A card the server holds there already is the same record, which could not come in
        // and is listed: the record waits until it can.
        if (!GoesOut(local) || etags_.contains(CanonicalHref(href))) {
            return;
        }
        Put(ServerAction::Kind::Create, href, "", lines_[local], uid);
    }

    void Put(ServerAction::Kind kind, const std::string& href, const std::string& etag,
             std::string_view line, const std::string& uid) {
        plan_.server.push_back({kind, href, etag, Export(line, uid)});
        // Records the agreement ahead of the put. The ETag stays empty and the flag makes NextSync
        // look it up under this href.
        plan_.agreed.push_back({{href, "", uid, std::string(line)}, true, std::nullopt});
    }

    // Whether the record can go out; one that cannot is listed.
    bool GoesOut(std::size_t local) {
        // Calling this adds to the report on failure, so a second call for the same record would
        // list it twice.
        if (Travels(lines_[local])) {
            return true;
        }
        plan_.report.cannotGoOut.push_back({std::string(lines_[local])});
        return false;
    }

    std::size_t Add(const std::string& line, const RecordIdentity& identity) {
        plan_.local.push_back({std::nullopt, 0, line, identity});
        // The index ties an agreed card to its line change; ApplySync reports under the same index
        // whether the change was made. Entries of plan_.local must therefore not be reordered or
        // removed.
        return plan_.local.size() - 1;
    }

    std::size_t Replace(std::size_t local, const std::string& line, const RecordIdentity& identity) {
        // The old bytes go along with the index, so that ApplySync can find the record again if
        // the file has changed in the meantime.
        plan_.local.push_back({std::string(lines_[local]), local, line, identity});
        return plan_.local.size() - 1;
    }

    void Remove(std::size_t local) {
        plan_.local.push_back({std::string(lines_[local]), local, std::nullopt, {}});
    }

    const std::string& CardText(const std::string& href) const {
        // Throws std::out_of_range for a card without text; the callers have been through Fetched
        // first, which checks this.
        return fetched_.at(CanonicalHref(href))->vcard;
    }

    // The one card a fetched text holds; none when it holds no card that can be read.
    std::optional<VCard> Fetched(const std::string& canonical, const std::string& href) const {
        const auto found = fetched_.find(canonical);
        if (found == fetched_.end()) {
            // A text that was not supplied is the caller's error and stops the plan. A text that
            // was supplied but cannot be read, or holds no card or several, gives none and is
            // reported.
            throw std::invalid_argument(href + ": the card's text was not fetched");
        }
        try {
            std::vector<VCard> cards = ReadVCards(found->second->vcard);
            if (cards.size() == 1) {
                return std::move(cards.front());
            }
        } catch (const VCardError&) {
        }
        return std::nullopt;
    }

    // A card as the import takes it, under key where it is given; one that cannot be read is
    // listed.
    ImportCard Convert(const std::string& href, const std::optional<VCard>& vcard,
                       const std::optional<std::string>& key) {
        ImportCard card;
        // The starting outcome stands when there is no card, so an unreadable one takes the same
        // path into the report as a card that was read but cannot be stored.
        card.outcome = CardOutcome::Nameless;
        if (vcard) {
            card = ImportedCard(*vcard, header_, fields_, unknownKey_, false, readings_);
            if (card.outcome == CardOutcome::New && key) {
                FileUnder(card, *key);
            }
        }
        if (card.outcome != CardOutcome::New) {
            plan_.report.cannotComeIn.push_back({href, card.record.name, card.unstorable});
        }
        return card;
    }

    std::string Export(std::string_view line, const std::string& uid,
                       const RecordIdentity* identity = nullptr) const {
        // The stored identity serves for lines already in the file. Merged and copied lines are
        // not in the store yet, so their callers pass one.
        if (identity == nullptr) {
            identity = identities_.Find(line);
        }
        return VCardFromLine(line, header_, uid, identity, readings_);
    }

    void Count() {
        // Line changes are told apart by their two ends: no before is an addition, both are an
        // update, and no after is a deletion.
        SyncReport& report = plan_.report;
        for (const SyncLineChange& change : plan_.local) {
            ++(!change.before ? report.local.added
               : change.after ? report.local.updated
                              : report.local.deleted);
        }
        for (const ServerAction& action : plan_.server) {
            ++(action.kind == ServerAction::Kind::Create   ? report.server.added
               : action.kind == ServerAction::Kind::Update ? report.server.updated
                                                           : report.server.deleted);
        }
        const auto records = static_cast<std::size_t>(
            std::count_if(uids_.begin(), uids_.end(), [](const auto& uid) { return !uid.empty(); }));
        // True when more than a fifth of either side would go. With 100 records 20 deletions give
        // 100 > 100, which is false, and 21 give 105 > 100, which is true. In a small book one is
        // enough: 5 > 4.
        report.massDelete = report.local.deleted * 5 > records ||
                            report.server.deleted * 5 > etags_.size();
    }

    const LineList& lines_;
    const IdentityStore& identities_;
    const SyncLink& link_;
    const ContactsHeader& header_;
    const std::array<CardField, 4>& fields_;
    const std::string& unknownKey_;
    NameReadings* readings_;
    // byUid_ keeps views into these strings, so they must not change while the planner lives;
    // byLine_ does the same with the lines.
    const std::vector<std::string> uids_;
    std::vector<bool> claimed_;
    std::unordered_map<std::string_view, std::size_t> byUid_;
    std::unordered_multimap<std::string_view, std::size_t> byLine_;
    // By canonical href: the href as the server writes it and its ETag.
    std::map<std::string, std::pair<std::string, std::string>> etags_;
    std::unordered_map<std::string, const ServerCard*> fetched_;
    std::unordered_set<std::string> known_;
    SyncPlan plan_;
};

}  // namespace

// Gives a path without scheme and host. A slash in the UID is escaped so that it cannot open a
// folder: "a/b" in "/dav/book/" becomes "/dav/book/a%2Fb.vcf".
std::string NewCardHref(const std::string& addressBookUrl, const std::string& uid) {
    return UrlPath(addressBookUrl) + PercentEscaped(uid, false) + ".vcf";
}

SyncPlan PlanSync(const LineList& lines, const IdentityStore& identities, const SyncState& state,
                  const ServerView& server, const ContactsHeader& header,
                  const std::array<CardField, 4>& fields, const std::string& unknownKey,
                  NameReadings* readings) {
    if (!state.Link()) {
        throw std::invalid_argument("the data file is linked with no address book");
    }
    return Planner(lines, identities, *state.Link(), server, header, fields, unknownKey, readings)
        .Plan(state.Last());
}

// Makes the planned line changes that still fit the file and notes in applied.done which ones were
// made. The identities are changed in memory alone; saving them is left to the caller.
SyncApplied ApplySync(const std::string& file, const SyncPlan& plan, IdentityStore& identities) {
    SyncApplied applied;
    std::vector<EditStep> parts;
    std::vector<std::size_t> positions;
    // Replaces first, then removes from the last line up, so that no index moves before its use.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < plan.local.size(); ++i) {
        if (plan.local[i].before) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const SyncLineChange& x = plan.local[a];
        const SyncLineChange& y = plan.local[b];
        if (x.after.has_value() != y.after.has_value()) {
            return x.after.has_value();
        }
        // Two replacements compare as equal and keep their planned order, since replacing moves no
        // line. Of removals at 3 and 7, 7 goes first and 3 still points at its record.
        return !x.after && x.beforeIndex > y.beforeIndex;
    });
    const LineChange change = [&](LineList& read) {
        // The results are cleared at the start, so that a repeated run would not add to those of
        // an earlier one.
        applied.done.assign(plan.local.size(), false);
        parts.clear();
        positions.clear();
        for (const std::size_t i : order) {
            const SyncLineChange& line = plan.local[i];
            std::size_t at = line.beforeIndex;
            // The planned index is just a hint. If other bytes stand there now, the first line
            // equal to the old record is taken instead.
            if (at >= read.size() || read[at] != *line.before) {
                at = static_cast<std::size_t>(std::find(read.begin(), read.end(), *line.before) -
                                              read.begin());
            }
            if (at == read.size()) {
                continue;  // another program changed or removed the record meanwhile
            }
            if (line.after) {
                parts.push_back(ReplacedStep(at, *line.before, *line.after));
                read.replace(at, *line.after);
            } else {
                // The undo step is taken from the list while the line still stands in it, so it
                // must come before the erase.
                parts.push_back(RemovedStep(read, at));
                read.erase(read.begin() + static_cast<std::ptrdiff_t>(at));
            }
            applied.done[i] = true;
        }
        std::unordered_set<std::string_view> present(read.begin(), read.end());
        std::vector<std::string_view> fresh;
        for (std::size_t i = 0; i < plan.local.size(); ++i) {
            const SyncLineChange& line = plan.local[i];
            // A line that is already in the file, or was added by an earlier change of this plan,
            // is not added again, and its change stays marked as not done.
            if (!line.before && present.insert(*line.after).second) {
                fresh.push_back(*line.after);
                applied.done[i] = true;
            }
        }
        if (!fresh.empty()) {
            // fresh points into the plan and not into read, so its views survive this assignment.
            read = InsertAllInOrder(read, fresh, positions);
        }
        return !parts.empty() || !fresh.empty();
    };
    LineList lines;
    KeyedLines keyed;
    if (ChangeAllLines(file, lines, change, applied.written, keyed)) {
        if (!positions.empty()) {
            EditStep adds = AddedLinesStep(lines, positions);
            // The additions come last among the parts because their positions refer to the
            // finished list, after replacements and removals.
            std::move(adds.parts.begin(), adds.parts.end(), std::back_inserter(parts));
        }
        applied.step.parts = std::move(parts);
        applied.step.index = applied.step.parts.front().index;
    }

    for (std::size_t i = 0; i < plan.local.size(); ++i) {
        const SyncLineChange& line = plan.local[i];
        if (!applied.done[i] || !line.after) {
            continue;
        }
        if (line.before) {
            // The move comes before the lookup, so that what was known of the old line is found
            // under the new one. Values the card brought then take precedence, and an empty UID or
            // reading leaves the kept one standing.
            identities.Move(*line.before, *line.after);
        }
        const RecordIdentity* kept = identities.Find(*line.after);
        RecordIdentity identity = kept ? *kept : RecordIdentity();
        if (!line.identity.uid.empty()) {
            identity.uid = line.identity.uid;
        }
        if (!line.identity.reading.empty()) {
            identity.reading = line.identity.reading;
        }
        identities.Set(*line.after, identity);
    }
    // A record keeps the UID it went out with, so that Kanadex's own edits carry it on.
    const std::unordered_set<std::string_view> present(lines.begin(), lines.end());
    for (const AgreedCard& agreed : plan.agreed) {
        // Skips cards whose line change was not made or whose line is no longer in the file, so
        // that no identity is stored for a line that is not there.
        if ((agreed.change && !applied.done[*agreed.change]) ||
            !present.contains(agreed.card.line)) {
            continue;
        }
        const RecordIdentity* kept = identities.Find(agreed.card.line);
        if (kept == nullptr || kept->uid != agreed.card.uid) {
            // Just the UID is corrected; a reading already known for the line is carried over.
            identities.Set(agreed.card.line,
                           {agreed.card.uid, kept ? kept->reading : std::string()});
        }
    }
    return applied;
}

LastSync NextSync(const SyncPlan& plan, const SyncApplied& applied,
                  const std::map<std::string, std::string>& putEtags, std::string syncToken) {
    LastSync next;
    next.syncToken = std::move(syncToken);
    for (const AgreedCard& agreed : plan.agreed) {
        // An agreement that rested on an unmade change is dropped, so the next sync meets that
        // card as one it does not know. applied must come from the same plan, or the indexes do
        // not match.
        if (agreed.change && !applied.done.at(*agreed.change)) {
            continue;
        }
        SyncedCard card = agreed.card;
        if (agreed.etagFromPut) {
            const auto found = putEtags.find(card.href);
            // Without an ETag from the put the field stays empty, which makes the next Compare
            // look at the card's text instead of taking it as unchanged.
            card.etag = found == putEtags.end() ? std::string() : found->second;
        }
        next.cards.push_back(std::move(card));
    }
    return next;
}

}  // namespace kanadex
