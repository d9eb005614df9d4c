/*
 * Names, reads and writes the per-user state files and converts their tab-separated text.
 * StateFilePath picks the place, LoadStateFile and SaveStateFile move whole contents, and
 * StateField with StateFields and StateLines turn text into escaped fields and back.
 */
#include "contacts_core/state_file.h"

#include "platform/checksum.h"
#include "platform/replace_file.h"
#include "records/data_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace kanadex {
namespace {

namespace fs = std::filesystem;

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

// Undoes StateField in one pass. A backslash before any other character gives that character,
// which covers the doubled backslash; a lone one at the end stays.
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

}  // namespace

std::string StateFilePath(const std::string& dataFile, std::string_view kind) {
    std::error_code error;
    // Relative and symlinked spellings of one data file are resolved first, so that they lead to
    // the same state file.
    fs::path full = fs::weakly_canonical(fs::absolute(dataFile, error), error);
    if (error) {
        full = dataFile;
    }
    // The name is cut to 64 bytes, but the checksum covers the full path, so files of the same
    // name in different folders stay apart.
    return StateFolder() + "/" + full.filename().string().substr(0, kNameRoom) + "." +
           Hex16(Checksum(full.string())) + std::string(kind);
}

std::optional<std::string> LoadStateFile(const std::string& path) {
    try {
        return LoadFileBytes(path);
    } catch (const EInOutError& error) {
        // A missing file is a normal first run; other failures go on to the caller, who would
        // otherwise take unreadable state for none.
        if (error.errorCode() == ENOENT) {
            return std::nullopt;
        }
        throw;
    }
}

void SaveStateFile(const std::string& path, std::string_view content) {
    const fs::path folder = fs::path(path).parent_path();
    std::error_code error;
    // An error here is not looked at, because the mkdir below then fails too and reports it.
    fs::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        ThrowNamedInOutError(folder.string(), std::system_error(errno, std::generic_category()));
    }
    // Creates an empty file with mode 0600 before any content is written; O_EXCL leaves an
    // existing file alone.
    if (const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        fd >= 0) {
        ::close(fd);
    }
    try {
        ReplaceFileAtomically(path, content);
    } catch (const std::system_error& cause) {
        ThrowNamedInOutError(path, cause);
    }
}

std::string StateField(std::string_view text) {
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

std::vector<std::string> StateFields(std::string_view line) {
    std::vector<std::string> fields;
    // Splitting comes before unescaping, since a tab inside a field is stored as backslash and t.
    // An empty line gives one empty field.
    for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos;) {
        fields.push_back(Unescaped(line.substr(0, tab)));
        line.remove_prefix(tab + 1);
    }
    fields.push_back(Unescaped(line));
    return fields;
}

// The views point into bytes, which must outlive them. "a\nb\n" gives two lines: a final line end
// adds no empty one.
std::vector<std::string_view> StateLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        lines.push_back(bytes.substr(0, end));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return lines;
}

}  // namespace kanadex
