/*
 * Keeps a uid and a reading for record lines in a state file that belongs to a data file. The full
 * text of the line is the key, so an edited line loses its identity unless Move carries it over,
 * and KeepOnly drops the identities of lines that are gone. Load fills the map and Save writes it
 * back; changes in between stay in memory. RecordUids draws on the store and makes up a uid where
 * it has none.
 */
#include "contacts_core/identity_store.h"

#include "contacts_core/state_file.h"
#include "platform/checksum.h"
#include "records/record_line.h"

#include <optional>
#include <unordered_map>
#include <utility>

namespace kanadex {
namespace {

// Load takes only a file that starts with exactly this line, and Save writes it, so changing the
// text makes existing state files count as empty.
constexpr std::string_view kFirstLine = "kanadex identities 1";

}  // namespace

std::string IdentityStore::StatePath(const std::string& dataFile) {
    return StateFilePath(dataFile, ".identities");
}

IdentityStore IdentityStore::Load(const std::string& dataFile) {
    IdentityStore store;
    // Set before anything can return early, so that even an empty store knows where to save.
    store.dataFile_ = dataFile;
    const std::optional<std::string> bytes = LoadStateFile(StatePath(dataFile));
    if (!bytes) {
        return store;
    }
    const std::vector<std::string_view> lines = StateLines(*bytes);
    if (lines.empty() || lines.front() != kFirstLine) {
        return store;  // a state of another kind, or none: it tells nothing here
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> fields = StateFields(lines[i]);
        // A line with another number of fields is skipped and the rest still loads. If a record
        // line occurs twice, the later entry wins.
        if (fields.size() == 3) {
            store.identities_[std::move(fields[0])] = {std::move(fields[1]), std::move(fields[2])};
        }
    }
    return store;
}

// The pointer leads into the map and is good only until Move or KeepOnly removes the entry.
const RecordIdentity* IdentityStore::Find(std::string_view line) const {
    const auto found = identities_.find(line);
    return found == identities_.end() ? nullptr : &found->second;
}

void IdentityStore::Set(std::string_view line, RecordIdentity identity) {
    identities_.insert_or_assign(std::string(line), std::move(identity));
}

void IdentityStore::Move(std::string_view before, std::string_view after) {
    const auto found = identities_.find(before);
    if (found == identities_.end() || before == after) {
        return;
    }
    // Taken out before erase destroys it. An identity already stored for the new line is
    // overwritten.
    RecordIdentity identity = std::move(found->second);
    identities_.erase(found);
    Set(after, std::move(identity));
}

void IdentityStore::KeepOnly(const LineList& lines) {
    std::map<std::string, RecordIdentity, std::less<>> kept;
    for (const std::string_view line : lines) {
        if (const auto found = identities_.find(line); found != identities_.end()) {
            // A line that occurs several times is kept once; the later inserts do nothing.
            kept.insert(*found);
        }
    }
    identities_ = std::move(kept);
}

void IdentityStore::Save() const {
    std::string content = std::string(kFirstLine) + "\n";
    for (const auto& [line, identity] : identities_) {
        // The order line, uid, reading must match the one Load expects.
        content += StateField(line) + "\t" + StateField(identity.uid) + "\t" +
                   StateField(identity.reading) + "\n";
    }
    SaveStateFile(StatePath(dataFile_), content);
}

bool IsRecordLine(std::string_view line) {
    // Besides header lines, this rules out lines with nothing but blanks, tabs and commas, such as
    // ",,,", and empty ones.
    return GetFieldView(line, 1) != "0" &&
           line.find_first_not_of(" \t,") != std::string_view::npos;
}

std::vector<std::string> RecordUids(const LineList& lines, const IdentityStore& identities) {
    // One entry for each line, at the same index; lines that are no records keep an empty uid.
    std::vector<std::string> uids(lines.size());
    std::unordered_map<std::string_view, std::size_t> seen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (!IsRecordLine(line)) {
            continue;
        }
        const std::size_t repeat = seen[line]++;
        const RecordIdentity* identity = identities.Find(line);
        // Equal lines share one stored identity, so only the first gets its uid; otherwise two
        // records would carry the same one.
        if (identity != nullptr && !identity->uid.empty() && repeat == 0) {
            uids[i] = identity->uid;
            continue;
        }
        // Made from the text and the repeat number alone, so it stays the same when other lines
        // change. Three equal lines without a stored uid get the checksum form, then the same with
        // "-2" and "-3".
        uids[i] = "kanadex-" + Hex16(Checksum(line));
        if (repeat > 0) {
            uids[i] += "-" + std::to_string(repeat + 1);
        }
    }
    return uids;
}

}  // namespace kanadex
