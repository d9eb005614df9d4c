#pragma once

#include <cstdint>
#include <string>

namespace kanadex {

// The page on show: which key is listed and which record is selected. Program-wide, like the
// settings; keys and paths are CP932 bytes.
extern std::string CurrentKey;
extern std::int32_t TabNo;     // 0 .. 14
extern std::int32_t ColNo;     // 0 .. 4
extern std::int32_t SelIndex;  // row of the name list, 0 when nothing is listed
extern bool CustomTabs;        // tabs 0 .. 9 are custom tabs "6" .. "15" instead of kana rows

// The data file in use, as the settings store it.
extern std::string CurrentFile;

}  // namespace kanadex
