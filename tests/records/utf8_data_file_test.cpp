#include "records/utf8_data_file.h"

#include "records/data_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

namespace kanadex {
namespace {

using test::FolderEntries;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

TEST(Utf8DataFileTest, TellsUtf8FromShiftJis) {
    const struct {
        const char* name;
        std::string start;
        Utf8Form form;
    } cases[] = {
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF"
         "0,x\r\n",
         Utf8Form::kUtf8WithBom},
        {"UTF-8 あ", "\xE3\x81\x82,Aoki\n", Utf8Form::kUtf8},
        {"UTF-8 cut inside its last character", "0,x\n\xE3\x81\x82\xE3\x81", Utf8Form::kUtf8},
        {"Shift-JIS あ", "\x82\xA0,Aoki\r\n", Utf8Form::kNone},
        {"Shift-JIS 表ソ", "\x95\x5C\x83\x5C\r\n", Utf8Form::kNone},
        // ﾃｰ is C3 B0 in Shift-JIS, which UTF-8 also reads as one character.
        {"Shift-JIS half-width ﾃｰ", "1,\xC3\xB0\r\n", Utf8Form::kNone},
        {"ASCII alone", "0,Tel,Fax\r\n", Utf8Form::kNone},
        {"empty", "", Utf8Form::kNone},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8FormOf(c.start), c.form);
        // The lines as a load has read them tell the same, without reading the file again.
        WriteBytes(dir.File("data.csv"), c.start);
        LineList lines;
        LoadAllLines(dir.File("data.csv"), lines);
        EXPECT_EQ(Utf8FormOfLines(lines), c.form);
    }
}

// With and without a byte-order mark, with LF or CR LF line ends: the file becomes Shift-JIS
// with CR LF, the JIS 〜 of Linux input becomes the code page's own, and the original is kept
// beside it; a second conversion keeps its original under a new name.
TEST(Utf8DataFileTest, ConvertsToShiftJisAndKeepsTheOriginal) {
    TempDir dir;
    const std::string path = dir.File("tel.csv");
    const struct {
        const char* name;
        std::string utf8;
        const char* backup;
    } cases[] = {
        {"BOM and LF",
         "\xEF\xBB\xBF"
         "0,x\n\xE3\x81\x82,A,10\xE3\x80\x9C"
         "12\n",
         "tel.csv.utf8"},
        {"CR LF",
         "0,x\r\n\xE3\x81\x82,A,10\xE3\x80\x9C"
         "12\r\n",
         "tel.csv.utf8.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.utf8);
        const Utf8Conversion done = ConvertToShiftJis(path);
        EXPECT_TRUE(done.converted);
        EXPECT_TRUE(done.unmappable.empty());
        EXPECT_EQ(ReadBytes(path),
                  "0,x\r\n\x82\xA0,A,10\x81\x60"
                  "12\r\n");
        EXPECT_EQ(done.backup, dir.File(c.backup));
        EXPECT_EQ(ReadBytes(done.backup), c.utf8);
        EXPECT_EQ(Utf8FormOfFile(path), Utf8Form::kNone);
    }
}

// The original beside the data file holds the same records, so it is no more open to others than
// the data file, whatever the umask; the data file keeps its own mode.
TEST(Utf8DataFileTest, TheOriginalKeptBesideTakesTheDataFilesMode) {
    const mode_t oldUmask = ::umask(022);
    TempDir dir;
    const std::string path = dir.File("tel.csv");
    for (const mode_t mode : {0600, 0640, 0644}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        WriteBytes(path, "0,x\n\xE3\x81\x82,A\n");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        const Utf8Conversion done = ConvertToShiftJis(path);
        ASSERT_TRUE(done.converted);
        struct stat original {};
        ASSERT_EQ(::stat(done.backup.c_str(), &original), 0);
        EXPECT_EQ(original.st_mode & 07777, mode);
        struct stat converted {};
        ASSERT_EQ(::stat(path.c_str(), &converted), 0);
        EXPECT_EQ(converted.st_mode & 07777, mode);
        std::filesystem::remove(done.backup);
    }
    ::umask(oldUmask);
}

TEST(Utf8DataFileTest, ACharacterShiftJisCannotHoldRefusesTheConversion) {
    TempDir dir;
    const std::string path = dir.File("tel.csv");
    const std::string utf8 = "\xE3\x81\x82,A,\xF0\x9F\x98\x80\r\n";  // あ and an emoji
    WriteBytes(path, utf8);
    const Utf8Conversion done = ConvertToShiftJis(path);
    EXPECT_FALSE(done.converted);
    EXPECT_EQ(done.unmappable, std::vector<char32_t>{U'\U0001F600'});
    EXPECT_EQ(ReadBytes(path), utf8);
    EXPECT_EQ(FolderEntries(dir.path()), std::set<std::string>{"tel.csv"});
}

// Every change refuses a UTF-8 file: a Shift-JIS line in it would mix two encodings.
TEST(Utf8DataFileTest, AChangeLeavesAUtf8FileAlone) {
    TempDir dir;
    const std::string path = dir.File("tel.csv");
    const std::string utf8 = "\xE3\x81\x82,A\r\n";
    WriteBytes(path, utf8);
    LineList lines;
    try {
        ChangeAllLines(path, lines, [](LineList& read) {
            read.push_back("\x82\xA0,B");
            return true;
        });
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()),
                  path +
                      " は UTF-8 で保存されています。Kanadex は Shift-JIS "
                      "のデータファイルだけを扱うため、変換するまでこのファイルには書き込みません");
        EXPECT_EQ(e.errorCode(), EILSEQ);
    }
    EXPECT_EQ(ReadBytes(path), utf8);
}

}  // namespace
}  // namespace kanadex
