#include "platform/path_parts.h"

#include <gtest/gtest.h>

namespace kanadex {
namespace {

struct PathCase {
    const char* path;
    const char* folder;
    const char* fileName;
    const char* withIni;
};

// CP932 bytes as the settings file stores them: "表" is 95 5C and "ソ" is 83 5C, whose second
// byte is the backslash; "ゾ" is 83 5D and "．" is 81 44.
constexpr PathCase kPaths[] = {
    {"/opt/kanadex/kanadex", "/opt/kanadex/", "kanadex", "/opt/kanadex/kanadex.INI"},
    {"/opt/kanadex/kanadex.exe", "/opt/kanadex/", "kanadex.exe", "/opt/kanadex/kanadex.INI"},
    {"/opt/v1.2/kanadex", "/opt/v1.2/", "kanadex", "/opt/v1.2/kanadex.INI"},
    {"/data/tel.csv.bak", "/data/", "tel.csv.bak", "/data/tel.csv.INI"},
    {"kanadex", "", "kanadex", "kanadex.INI"},
    {"/opt/kanadex/", "/opt/kanadex/", "", "/opt/kanadex/.INI"},
    {"/home/u/.kanadex", "/home/u/", ".kanadex", "/home/u/.INI"},
    {"/\x95\x5c/\x83\x5c.csv", "/\x95\x5c/", "\x83\x5c.csv", "/\x95\x5c/\x83\x5c.INI"},
    {"/\x8e\x9e\x8d\x8f\x95\x5c.d/\x83\x5c\x95\x5c", "/\x8e\x9e\x8d\x8f\x95\x5c.d/",
     "\x83\x5c\x95\x5c", "/\x8e\x9e\x8d\x8f\x95\x5c.d/\x83\x5c\x95\x5c.INI"},
    {"/\x83\x5d/a\x81\x44"
     "b",
     "/\x83\x5d/",
     "a\x81\x44"
     "b",
     "/\x83\x5d/a\x81\x44"
     "b.INI"},
    // A lead byte takes the next byte with it even when that byte could not end a character.
    {"/a/\x81/b.c", "/a/", "\x81/b.c", "/a/\x81/b.INI"},
    {"/a/b\x95", "/a/", "b\x95", "/a/b\x95.INI"},
    {"/a/\xfc.b", "/a/", "\xfc.b", "/a/\xfc.b.INI"},
    {"/a/\xe0/b", "/a/", "\xe0/b", "/a/\xe0/b.INI"},
    // Half-width katakana and the bytes outside both lead ranges stand alone.
    {"/\xb1\xdf/\xb1.\xb2", "/\xb1\xdf/", "\xb1.\xb2", "/\xb1\xdf/\xb1.INI"},
    {"/a\xa0/\x80.\xfd.b", "/a\xa0/", "\x80.\xfd.b", "/a\xa0/\x80.\xfd.INI"},
};

TEST(PathPartsTest, SplitsByWholeCharacters) {
    for (const PathCase& c : kPaths) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderPart(c.path), c.folder);
        EXPECT_EQ(FileNamePart(c.path), c.fileName);
        EXPECT_EQ(ChangeFileExt(c.path, ".INI"), c.withIni);
    }
}

}  // namespace
}  // namespace kanadex
