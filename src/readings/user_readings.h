#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kanadex {

// $XDG_STATE_HOME/kanadex/readings, else ~/.local/state/kanadex/readings.
std::string UserReadingsFile();

// The readings a person typed for names, which win over any guess. They are kept between runs
// in a file of the program's own, one name per line as the data files hold it (CP932), then a
// comma and its reading: a name holds no comma, nor does a reading. The file is the user's
// alone and is replaced whole at each change, so that a crash leaves the old readings or the new.
class UserReadings {
public:
    // Reads the file; a missing file holds no readings. Throws std::system_error when the file
    // exists but cannot be read, so that a change can never replace readings it did not see.
    explicit UserReadings(std::string file);

    // The reading typed for name (CP932), UTF-8 hiragana or katakana as typed; none if none was.
    const std::string* Find(std::string_view name) const;
    // Keeps reading (UTF-8, kana) for name, or forgets the name's reading when it is empty, and
    // saves the file. Throws std::system_error when it cannot be saved, with nothing changed.
    void Set(std::string_view name, std::string_view reading);

private:
    std::string file_;
    std::map<std::string, std::string, std::less<>> readings_;
};

}  // namespace kanadex
