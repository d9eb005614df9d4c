#include "settings/rw_ini.h"

#include "platform/code_page.h"
#include "platform/program_path.h"
#include "settings/ini_file.h"

#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <variant>

namespace kanadex {

std::int32_t WinLeft = 0;
std::int32_t WinTop = 0;
std::array<std::string, 4> DataFiles;
std::array<std::string, 4> DataNames;
std::int32_t DataNum = 0;
std::string EditorPath;
std::array<std::string, 4> VCardNoReadingTabs;

namespace {

struct IntegerKey {
    std::int32_t* variable;
    std::int32_t def;
};

struct TextKey {
    std::string* variable;
    std::string_view def;
    // A data file: a relative path, the default among them, lies in the program's folder, which
    // is known only at run time.
    bool besideProgram;
};

struct Setting {
    std::string_view section;
    std::string_view key;
    std::variant<IntegerKey, TextKey> kind;
};

// ReadIni reads and WriteIni writes the keys in this order; a missing file gets its sections in
// the order they first appear here. Names are CP932: 自宅用, 会社用, 時刻表１, 時刻表２.
const Setting kSettings[] = {
    {"Pos", "Left", IntegerKey{&WinLeft, 100}},
    {"Pos", "Top", IntegerKey{&WinTop, 100}},
    {"Data", "File0", TextKey{&DataFiles[0], "tel.csv", true}},
    {"Data", "File1", TextKey{&DataFiles[1], "tel.csv", true}},
    {"Data", "File2", TextKey{&DataFiles[2], "train.csv", true}},
    {"Data", "File3", TextKey{&DataFiles[3], "train.csv", true}},
    {"Data", "Name0", TextKey{&DataNames[0], "\x8e\xa9\x91\xee\x97\x70", false}},
    {"Data", "Name1", TextKey{&DataNames[1], "\x89\xef\x8e\xd0\x97\x70", false}},
    {"Data", "Name2", TextKey{&DataNames[2], "\x8e\x9e\x8d\x8f\x95\x5c\x82\x50", false}},
    {"Data", "Name3", TextKey{&DataNames[3], "\x8e\x9e\x8d\x8f\x95\x5c\x82\x51", false}},
    {"Data", "num", IntegerKey{&DataNum, 0}},
    {"Edit", "Path", TextKey{&EditorPath, "notepad.exe", false}},
    // The program's own, after the classic keys. Per data set, since each data file has tabs of
    // its own: a group of one address book, a custom tab of a timetable.
    {"Kanadex", "VCardNoReadingTab0", TextKey{&VCardNoReadingTabs[0], "1", false}},
    {"Kanadex", "VCardNoReadingTab1", TextKey{&VCardNoReadingTabs[1], "1", false}},
    {"Kanadex", "VCardNoReadingTab2", TextKey{&VCardNoReadingTabs[2], "1", false}},
    {"Kanadex", "VCardNoReadingTab3", TextKey{&VCardNoReadingTabs[3], "1", false}},
};

std::optional<SettingsLocation> chosenLocation;

const SettingsLocation& Location() {
    if (!chosenLocation) {
        chosenLocation = ProgramSettingsLocation();
    }
    return *chosenLocation;
}

// A data file in the program's folder, or below it, is stored relative to it, so that the data
// files move with the program's folder; any other path stays as it is, and so does one whose rest
// would not read back the same (a blank at its start is taken off, a "/" makes it absolute).
std::string StoredDataFile(const std::string& programFolder, const std::string& path) {
    const Cp932Encoding folder = Utf8ToCp932(programFolder);
    if (!folder.unmappable.empty() || folder.bytes.empty() || !path.starts_with(folder.bytes)) {
        return path;
    }
    const std::string rest = path.substr(folder.bytes.size());
    if (rest.empty() || rest.front() == ' ' || rest.front() == '\t' || rest.front() == '/') {
        return path;
    }
    return rest;
}

// A stored relative path is taken in the program's folder; in memory it is the full path, as
// the settings dialog chooses them. Where CP932 cannot write the folder, it stays relative,
// which names the same file (see DataFileNativePath).
std::string ReadDataFile(const std::string& programFolder, std::string stored) {
    const Cp932Encoding folder = Utf8ToCp932(programFolder);
    if (stored.empty() || stored.front() == '/' || !folder.unmappable.empty()) {
        return stored;
    }
    return folder.bytes + stored;
}

}  // namespace

// The native path is taken apart by bytes: in UTF-8 no byte of a longer character is a "/" or
// a ".".
SettingsLocation ProgramSettingsLocation() {
    const std::string program = ProgramPath();
    const std::size_t nameStart = program.rfind('/') + 1;  // npos + 1 is 0
    const std::size_t dot = program.rfind('.');
    const std::size_t nameEnd = dot != std::string::npos && dot >= nameStart ? dot : program.size();
    return {program.substr(0, nameEnd) + ".INI", program.substr(0, nameStart)};
}

void SetSettingsLocation(const SettingsLocation& where) { chosenLocation = where; }

const std::string& SettingsFilePath() { return Location().iniPath; }

std::string DataFileNativePath(std::string_view storedPath) {
    std::string native = NativePath(storedPath);
    // An empty path names no file; in the folder it would name the folder.
    if (native.empty() || native.starts_with('/')) {
        return native;
    }
    return Location().programFolder + native;
}

void ReadIni() {
    const SettingsLocation& where = Location();
    const IniFile ini(where.iniPath);
    for (const Setting& setting : kSettings) {
        std::visit(
            [&](const auto& kind) {
                if constexpr (std::is_same_v<std::decay_t<decltype(kind)>, IntegerKey>) {
                    *kind.variable = ini.ReadInteger(setting.section, setting.key, kind.def);
                } else {
                    std::string value = ini.ReadString(setting.section, setting.key, kind.def);
                    *kind.variable = kind.besideProgram
                                         ? ReadDataFile(where.programFolder, std::move(value))
                                         : std::move(value);
                }
            },
            setting.kind);
    }
}

// The whole file is replaced once, so a refused write leaves it as it was instead of holding
// some keys old and some new.
void WriteIni() {
    const SettingsLocation& where = Location();
    IniFile ini(where.iniPath);
    for (const Setting& setting : kSettings) {
        std::visit(
            [&](const auto& kind) {
                if constexpr (std::is_same_v<std::decay_t<decltype(kind)>, IntegerKey>) {
                    ini.WriteInteger(setting.section, setting.key, *kind.variable);
                } else {
                    ini.WriteString(setting.section, setting.key,
                                    kind.besideProgram
                                        ? StoredDataFile(where.programFolder, *kind.variable)
                                        : *kind.variable);
                }
            },
            setting.kind);
    }
    try {
        ini.Save();
    } catch (const std::system_error&) {
        throw ESettingsWriteError(where.iniPath + " に書き込めません");
    }
}

int DataSetInUse() {
    return (DataNum >= 0 && DataNum < static_cast<int>(DataFiles.size())) ? DataNum : 0;
}

}  // namespace kanadex
