/*
 * Keeps what a data file and its address book last agreed on as a small text file of tab-separated
 * lines, framed by a first line that names the format and a last line that shows it is whole. Load
 * is strict: it returns a complete state or throws, and never passes on half of one. Save writes
 * the same kinds of line, so a kind added to one must be added to the other. LinkTo and Unlink
 * change memory alone; nothing reaches the disk before Save.
 */
#include "contacts_core/sync_state.h"

#include "contacts_core/state_file.h"
#include "records/data_file.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>
#include <utility>

namespace kanadex {
namespace {

constexpr std::string_view kFirstLine = "kanadex sync 1";
// The last line: a state file cut short lacks it.
constexpr std::string_view kLastLine = "end";

[[noreturn]] void ThrowDamaged(const std::string& path, std::size_t lineNumber) {
    throw EInOutError(path + ": 同期の状態が壊れています (" + std::to_string(lineNumber) +
                          " 行目)。データファイルはそのままです。このファイルを消してから"
                          "リンクし直してください",
                      EINVAL, path);
}

std::string Line(std::initializer_list<std::string_view> fields) {
    std::string line;
    for (const std::string_view field : fields) {
        // The first field is the kind, never empty, so an empty line here means that no field has
        // been written yet and no tab is due.
        line += (line.empty() ? "" : "\t") + StateField(field);
    }
    return line + "\n";
}

}  // namespace

std::string SyncState::StatePath(const std::string& dataFile) {
    return StateFilePath(dataFile, ".sync");
}

SyncState SyncState::Load(const std::string& dataFile) {
    SyncState state;
    state.dataFile_ = dataFile;
    const std::string path = StatePath(dataFile);
    const std::optional<std::string> bytes = LoadStateFile(path);
    // A data file that was never linked gives a state without a link; dataFile_ is set already, so
    // a later Save knows where to write.
    if (!bytes) {
        return state;
    }
    const std::vector<std::string_view> lines = StateLines(*bytes);
    if (lines.empty() || lines.front() != kFirstLine) {
        ThrowDamaged(path, 1);
    }
    // A file that holds the first line alone fails here, so the loop below can leave out both
    // ends.
    if (lines.back() != kLastLine) {
        ThrowDamaged(path, lines.size());
    }
    SyncLink link;
    int seen = 0;  // the link's one-time lines found
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::vector<std::string> f = StateFields(lines[i]);
        const std::string& kind = f.front();
        const std::size_t n = f.size();
        if (kind == "server" && n == 2) {
            link.server = f[1];
            ++seen;
        } else if (kind == "user" && n == 2) {
            link.user = f[1];
            ++seen;
        } else if (kind == "book" && n == 3) {
            link.addressBookUrl = f[1];
            link.addressBookName = f[2];
            ++seen;
        } else if (kind == "interval" && n == 2) {
            const char* end = f[1].data() + f[1].size();
            const auto [stop, error] = std::from_chars(f[1].data(), end, link.intervalMinutes);
            // from_chars stops at the first character that is no digit: "15x" leaves stop before
            // end and is refused, as are an empty field and a number too large for int.
            if (error != std::errc() || stop != end || link.intervalMinutes < 0) {
                ThrowDamaged(path, i + 1);
            }
            ++seen;
        } else if (kind == "plain-http" && n == 2 && (f[1] == "0" || f[1] == "1")) {
            link.plainHttpConfirmed = f[1] == "1";
            ++seen;
        } else if (kind == "certificate" && n == 3) {
            link.acceptedCertificates[f[1]] = f[2];
        } else if (kind == "token" && n == 2) {
            state.last_.syncToken = f[1];
        } else if (kind == "card" && n == 5) {
            state.last_.cards.push_back({f[1], f[2], f[3], f[4]});
        } else {
            ThrowDamaged(path, i + 1);
        }
    }
    // The five are server, user, book, interval and plain-http. Certificates, token and cards may
    // be missing without the file counting as damaged.
    if (seen != 5) {
        ThrowDamaged(path, lines.size());
    }
    state.link_ = std::move(link);
    return state;
}

void SyncState::LinkTo(SyncLink link) {
    // A new interval, address book name or accepted certificate keeps the last sync.
    if (!link_ || link_->server != link.server || link_->user != link.user ||
        link_->addressBookUrl != link.addressBookUrl) {
        last_ = {};
    }
    link_ = std::move(link);
}

void SyncState::Unlink() {
    link_.reset();
    last_ = {};
}

void SyncState::Save() const {
    const std::string path = StatePath(dataFile_);
    if (!link_) {
        // A file that is not there is what was wanted, so unlinking twice is no error.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            ThrowNamedInOutError(path, std::system_error(errno, std::generic_category()));
        }
        return;
    }
    std::string content = std::string(kFirstLine) + "\n";
    content += Line({"server", link_->server});
    content += Line({"user", link_->user});
    content += Line({"book", link_->addressBookUrl, link_->addressBookName});
    content += Line({"interval", std::to_string(link_->intervalMinutes)});
    content += Line({"plain-http", link_->plainHttpConfirmed ? "1" : "0"});
    for (const auto& [hostPort, fingerprint] : link_->acceptedCertificates) {
        content += Line({"certificate", hostPort, fingerprint});
    }
    content += Line({"token", last_.syncToken});
    for (const SyncedCard& card : last_.cards) {
        content += Line({"card", card.href, card.etag, card.uid, card.line});
    }
    content += std::string(kLastLine) + "\n";
    SaveStateFile(path, content);
}

}  // namespace kanadex
