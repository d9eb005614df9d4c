/*
 * Holds the typed readings in a sorted map that mirrors a private file. The constructor loads the
 * whole file, and Find then answers from memory. Set writes a changed copy to disk before it takes
 * the place of the map, so memory never runs ahead of the file.
 */
#include "readings/user_readings.h"

#include "platform/code_page.h"
#include "platform/file_io.h"
#include "platform/replace_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace kanadex {
namespace {

std::string StateFolder() {
    // Only an absolute $XDG_STATE_HOME counts; a relative one is to be ignored.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        return std::string(state) + "/kanadex";
    }
    // An unset or empty HOME falls through to the folder in the user database.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::string(home) + "/.local/state/kanadex";
    }
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        return std::string(user->pw_dir) + "/.local/state/kanadex";
    }
    ThrowErrno(ENOENT, "no home folder for the state of the program");
}

// The readings may tell who is in a private address book: the folder and the file are the
// user's alone from their start.
void MakePrivateFile(const std::string& file) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::error_code error;
    // The error is not looked at because mkdir fails in turn when the parent is missing, and
    // reports it. Only the last folder is made with mode 0700; one that exists keeps its mode.
    std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        ThrowErrno(errno, "cannot make the folder " + folder.string());
    }
    // Without O_TRUNC an existing file keeps its content until it is replaced; the mode counts
    // only when the file is created here.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        ThrowErrno(errno, "cannot make " + file);
    }
    ::close(fd);
}

}  // namespace

std::string UserReadingsFile() { return StateFolder() + "/readings"; }

UserReadings::UserReadings(std::string file) : file_(std::move(file)) {
    std::string content;
    try {
        const FileDescriptor opened(OpenRegularFile(file_, O_RDONLY));
        content = ReadAll(opened.get());
    } catch (const std::system_error& error) {
        if (error.code() != std::errc::no_such_file_or_directory) {
            throw;
        }
    }
    std::string_view rest = content;
    while (!rest.empty()) {
        // A last line without a newline ends where the content does; the second min keeps the step
        // past the newline within bounds.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // A reading holds no comma, so the last one separates. The second byte of a CP932
        // character is 0x40 or higher, so neither a comma nor a newline can be half a character.
        const std::size_t comma = line.rfind(',');
        if (comma != std::string_view::npos) {
            // If a name occurs twice, the later line wins.
            readings_.insert_or_assign(std::string(line.substr(0, comma)),
                                       Cp932ToUtf8(line.substr(comma + 1)));
        }
    }
}

const std::string* UserReadings::Find(std::string_view name) const {
    const auto found = readings_.find(name);
    // The pointer lasts until the next Set that changes something, even for another name, since
    // that replaces the whole map.
    return found != readings_.end() ? &found->second : nullptr;
}

void UserReadings::Set(std::string_view name, std::string_view reading) {
    auto readings = readings_;
    if (reading.empty()) {
        const auto found = readings.find(name);
        if (found == readings.end()) {
            // Forgetting a name that has no reading writes nothing and makes no file.
            return;
        }
        readings.erase(found);
    } else {
        readings.insert_or_assign(std::string(name), std::string(reading));
    }
    std::string content;
    for (const auto& [typedName, typedReading] : readings) {
        content += typedName;
        content += ',';
        content += Utf8ToCp932(typedReading).bytes;
        content += '\n';
    }
    MakePrivateFile(file_);
    ReplaceFileAtomically(file_, content);
    // Reached only when the file has been replaced; an exception before this leaves the map as it
    // was.
    readings_ = std::move(readings);
}

}  // namespace kanadex
