#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kanadex {

// A data file's link with one CardDAV address book. No password or other secret is ever part
// of it: those stay in the keyring or with the person.
struct SyncLink {
    std::string server;  // as the user typed it
    std::string user;
    std::string addressBookUrl;
    std::string addressBookName;  // as the server shows it
    int intervalMinutes = 0;      // 0: only when asked
    // The SHA-256 fingerprint of the certificate the user accepted for each "host:port".
    std::map<std::string, std::string> acceptedCertificates;
    // The user confirmed plain HTTP to a host that is not this machine.
    bool plainHttpConfirmed = false;

    friend bool operator==(const SyncLink&, const SyncLink&) = default;
};

// A card both sides agreed on at the last sync: where it lies on the server and its ETag there
// (empty when the server gave none), its UID and the record line (CP932) as it stood then.
struct SyncedCard {
    std::string href;
    std::string etag;
    std::string uid;
    std::string line;

    friend bool operator==(const SyncedCard&, const SyncedCard&) = default;
};

struct LastSync {
    std::string syncToken;  // empty when the server offers none
    std::vector<SyncedCard> cards;

    friend bool operator==(const LastSync&, const LastSync&) = default;
};

// The sync state of one data file, kept beside its identities (see IdentityStore), readable by
// the user alone and replaced crash-safe.
class SyncState {
public:
    // The state as last saved for dataFile; no link when there is none. A state file that cannot
    // be read, or that is damaged, throws EInOutError naming it: a sync that went on without
    // knowing what both sides agreed on would take every card for new.
    static SyncState Load(const std::string& dataFile);
    static std::string StatePath(const std::string& dataFile);

    const std::optional<SyncLink>& Link() const { return link_; }
    const LastSync& Last() const { return last_; }

    // Links the data file; the last sync is forgotten when link names another address book on
    // another server or for another user, since what was agreed with one is nothing to another.
    void LinkTo(SyncLink link);
    // Forgets the link and the last sync.
    void Unlink();
    // What a sync that succeeded leaves agreed.
    void Synced(LastSync last) { last_ = std::move(last); }

    // Creates the folder (0700) and the file (0600) as needed; without a link the file goes.
    void Save() const;

private:
    std::string dataFile_;
    std::optional<SyncLink> link_;
    LastSync last_;
};

}  // namespace kanadex
