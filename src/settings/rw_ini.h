#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kanadex {

// The settings variables. Text values are CP932 bytes, paths included.
extern std::int32_t WinLeft;
extern std::int32_t WinTop;
extern std::array<std::string, 4> DataFiles;
extern std::array<std::string, 4> DataNames;
extern std::int32_t DataNum;
extern std::string EditorPath;
// Per data set, the tab (its key) that vCards without a reading go to; one its data file does not
// show stands for the first tab that file has.
extern std::array<std::string, 4> VCardNoReadingTabs;

// Where the settings file lies, and the program's folder, which holds the default data files
// and in which a relative data file path is taken. Both in the file system's encoding: neither
// is stored, and CP932 may not hold them. The folder ends in "/".
struct SettingsLocation {
    std::string iniPath;
    std::string programFolder;
};

// The program's own: the settings file beside the program, named like it with ".INI".
SettingsLocation ProgramSettingsLocation();

// The location is worked out once, at the first read, so that a program file replaced while it
// runs still finds its settings at the end. A test names another location here.
void SetSettingsLocation(const SettingsLocation& where);

// The settings file in use, in the file system's encoding.
const std::string& SettingsFilePath();

// The file a stored (CP932) data file path names, for opening.
std::string DataFileNativePath(std::string_view storedPath);

// The settings file could not be written; what() is "<path> に書き込めません" in UTF-8.
class ESettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void ReadIni();
// All keys are written at once or none; throws ESettingsWriteError.
void WriteIni();

// The data set that DataNum names, or data set 0 when a hand-edited file holds another number.
int DataSetInUse();

}  // namespace kanadex
