#pragma once

#include "records/line_list.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kanadex {

// What travels with a record to other programs and back, though the record line has no room
// for it.
struct RecordIdentity {
    std::string uid;      // UTF-8; empty when none is known yet
    std::string reading;  // UTF-8, the reading the record came in with; empty when none
};

// The identities of one data file's records, kept by the program beside the data file and never
// in it: one state file per data file in $XDG_STATE_HOME/kanadex (else ~/.local/state/kanadex),
// readable by the user alone, replaced crash-safe. A record is known by its line, byte for byte,
// so an edit that Kanadex makes moves the identity to the new line; a line changed by another
// program loses it, and a lost state file loses only identities.
class IdentityStore {
public:
    // The store as last saved for dataFile; empty when there is none. A state file that cannot
    // be read throws EInOutError naming it.
    static IdentityStore Load(const std::string& dataFile);
    // Where the state of dataFile is kept: its name and a checksum of its full path.
    static std::string StatePath(const std::string& dataFile);

    const RecordIdentity* Find(std::string_view line) const;
    void Set(std::string_view line, RecordIdentity identity);
    // An edit made before into after; nothing happens when before has no identity.
    void Move(std::string_view before, std::string_view after);
    // Only the identities of these lines are kept.
    void KeepOnly(const LineList& lines);
    bool empty() const { return identities_.empty(); }

    // Creates the folder (0700) and the file (0600) as needed.
    void Save() const;

private:
    std::string dataFile_;
    std::map<std::string, RecordIdentity, std::less<>> identities_;
};

// The UID of every line, header and blank lines given none: the one kept in identities, else
// one made from the line's bytes, so that an unchanged record gets the same one every time; a
// line that stands in the file more than once gets a number after it for each repeat.
std::vector<std::string> RecordUids(const LineList& lines, const IdentityStore& identities);

// A header line (key "0") or a line of nothing but blanks and commas: no record.
bool IsRecordLine(std::string_view line);

}  // namespace kanadex
