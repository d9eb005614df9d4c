#pragma once

#include "platform/code_page.h"

#include <string>
#include <string_view>

namespace kanadex {

// Paths here are CP932 bytes as the settings store them, with "/" as the only separator. They
// are taken apart by whole characters: a byte after a lead byte belongs to that character, so
// the second byte of "表" (0x95 0x5C) or of "ゾ" (0x83 0x5D) is never read as a character of its
// own.

// Up to and including the last "/"; empty when there is none.
std::string FolderPart(std::string_view path);

// After the last "/"; the whole path when there is none.
std::string FileNamePart(std::string_view path);

// The extension begins at the last "." of the file name part; a name without one gets ext
// appended. ext carries its own dot: ChangeFileExt("/opt/kanadex", ".INI").
std::string ChangeFileExt(std::string_view path, std::string_view ext);

}  // namespace kanadex
