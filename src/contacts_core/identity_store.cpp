#include "contacts_core/identity_store.h"

#include "platform/checksum.h"
#include "platform/replace_file.h"
#include "records/data_file.h"
#include "records/record_line.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>

namespace kanadex {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFirstLine = "kanadex identities 1";
constexpr std::size_t kNameRoom = 64;

std::string StateFolder() {
    // Only an absolute $XDG_STATE_HOME counts; a relative one is to be ignored.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        return std::string(state) + "/kanadex";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::string(home) + "/.local/state/kanadex";
    }
    const passwd* user = ::getpwuid(::getuid());
    if (user == nullptr || user->pw_dir == nullptr) {
        throw EInOutError("~/.local/state/kanadex: ホームフォルダが分かりません", ENOENT);
    }
    return std::string(user->pw_dir) + "/.local/state/kanadex";
}

// Each field of a state line is one line of text with tabs between the fields.
std::string Escaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '\\': escaped += "\\\\"; break;
            case '\t': escaped += "\\t"; break;
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string Unescaped(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        switch (text[++i]) {
            case 't': plain += '\t'; break;
            case 'n': plain += '\n'; break;
            case 'r': plain += '\r'; break;
            default: plain += text[i];
        }
    }
    return plain;
}

// The fields of a state line, cut at its tabs.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos;) {
        fields.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    fields.push_back(line);
    return fields;
}

}  // namespace

std::string IdentityStore::StatePath(const std::string& dataFile) {
    std::error_code error;
    fs::path full = fs::weakly_canonical(fs::absolute(dataFile, error), error);
    if (error) {
        full = dataFile;
    }
    return StateFolder() + "/" + full.filename().string().substr(0, kNameRoom) + "." +
           Hex16(Checksum(full.string())) + ".identities";
}

IdentityStore IdentityStore::Load(const std::string& dataFile) {
    IdentityStore store;
    store.dataFile_ = dataFile;
    const std::string path = StatePath(dataFile);
    std::string bytes;
    try {
        bytes = LoadFileBytes(path);
    } catch (const EInOutError& error) {
        if (error.errorCode() == ENOENT) {
            return store;
        }
        throw;
    }
    std::string_view rest = bytes;
    bool first = true;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (std::exchange(first, false)) {
            if (line != kFirstLine) {
                return store;  // a state of another kind, or none: it tells nothing here
            }
            continue;
        }
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() == 3) {
            store.identities_[Unescaped(fields[0])] = {Unescaped(fields[1]), Unescaped(fields[2])};
        }
    }
    return store;
}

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
    RecordIdentity identity = std::move(found->second);
    identities_.erase(found);
    Set(after, std::move(identity));
}

void IdentityStore::KeepOnly(const LineList& lines) {
    std::map<std::string, RecordIdentity, std::less<>> kept;
    for (const std::string_view line : lines) {
        if (const auto found = identities_.find(line); found != identities_.end()) {
            kept.insert(*found);
        }
    }
    identities_ = std::move(kept);
}

void IdentityStore::Save() const {
    const std::string path = StatePath(dataFile_);
    const fs::path folder = fs::path(path).parent_path();
    std::error_code error;
    fs::create_directories(folder.parent_path(), error);
    // The identities tell whom the user knows: the folder and the file are the user's alone.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        ThrowNamedInOutError(folder.string(), std::system_error(errno, std::generic_category()));
    }
    if (const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        fd >= 0) {
        ::close(fd);
    }
    std::string content = std::string(kFirstLine) + "\n";
    for (const auto& [line, identity] : identities_) {
        content += Escaped(line) + "\t" + Escaped(identity.uid) + "\t" +
                   Escaped(identity.reading) + "\n";
    }
    try {
        ReplaceFileAtomically(path, content);
    } catch (const std::system_error& cause) {
        ThrowNamedInOutError(path, cause);
    }
}

bool IsRecordLine(std::string_view line) {
    return GetFieldView(line, 1) != "0" &&
           line.find_first_not_of(" \t,") != std::string_view::npos;
}

std::vector<std::string> RecordUids(const LineList& lines, const IdentityStore& identities) {
    std::vector<std::string> uids(lines.size());
    std::unordered_map<std::string_view, std::size_t> seen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (!IsRecordLine(line)) {
            continue;
        }
        const std::size_t repeat = seen[line]++;
        const RecordIdentity* identity = identities.Find(line);
        if (identity != nullptr && !identity->uid.empty() && repeat == 0) {
            uids[i] = identity->uid;
            continue;
        }
        uids[i] = "kanadex-" + Hex16(Checksum(line));
        if (repeat > 0) {
            uids[i] += "-" + std::to_string(repeat + 1);
        }
    }
    return uids;
}

}  // namespace kanadex
