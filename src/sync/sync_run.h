#pragma once

#include "contacts_core/sync_plan.h"

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

namespace kanadex {

class NameReadings;

// A sync that was not done, with nothing changed on either side: the data file is not linked,
// or the sync would delete more than a fifth of a side and that was not allowed.
class SyncRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class MassDeleteRefused : public SyncRefused {
public:
    using SyncRefused::SyncRefused;
};

struct SyncRequest {
    std::string dataFile;
    std::string password;
    // Asked when the sync would delete more than a fifth of a side; true goes on. Without it a
    // mass delete is refused.
    std::function<bool(const SyncReport&)> confirmMassDelete;
    // Told each stage as it begins, in words for the user.
    std::function<void(const std::string&)> progress;
    NameReadings* readings = nullptr;
    std::chrono::milliseconds timeout{30000};
};

struct SyncDone {
    SyncReport report;
    SyncApplied applied;  // the local side: one step to take back, the file's stamp
};

// One sync of the data file with the address book it is linked to: the server's changes are read
// (by sync token where the book has one, else by listing its ETags), the plan is made, the
// server's side is written card by card, each PUT and DELETE guarded by the card's ETag, and the
// data file is written last in one crash-safe save. Another client's write in between (412)
// starts it over from the reading. Any fault (CardDavError, EInOutError) leaves the data file
// and the sync state as they were, so that the next sync does the work again; what already
// reached the server then agrees with the data file.
SyncDone RunSync(const SyncRequest& request);

// "追加 3・更新 1・削除 0" for each side, then the conflicts and what could not cross, one to a
// line (UTF-8).
std::string SyncSummary(const SyncReport& report);

}  // namespace kanadex
