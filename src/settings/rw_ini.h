#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kanadex {

// The settings variables. Text values are CP932 bytes, paths included.
extern std::int32_t WinLeft;
extern std::int32_t WinTop;
extern std::array<std::string, 4> DataFiles;
extern std::array<std::string, 4> DataNames;
extern std::int32_t DataNum;
extern std::string EditorPath;

// Where the settings file lies and the folder whose "tel.csv" and "train.csv" are the default
// data files; both CP932 bytes.
struct SettingsLocation {
    std::string iniPath;
    std::string programFolder;
};

// The program's own: the settings file beside the program, named like it with ".INI".
SettingsLocation ProgramSettingsLocation();

// ReadIni and WriteIni use the program's own location unless a test names another here.
void SetSettingsLocation(const SettingsLocation& where);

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
