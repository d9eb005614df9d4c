/*
 * Checks how IniFile reads strings and integers from INI text and how it writes them back without
 * disturbing the rest of the file. Tests put exact bytes into one file in a temporary folder, open
 * it, and compare either the values read or the whole file after Save. Writes change the object
 * first, where reads see them at once, and reach the disk only with Save. Section and key names
 * are Shift-JIS bytes, in which a second byte may look like a bracket or a backslash.
 */
#include "settings/ini_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

namespace kanadex {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

class IniFileTest : public testing::Test {
protected:
    // Writes the file before constructing the IniFile on it, and replaces what an earlier call in
    // the same test left there.
    IniFile Open(std::string_view content) {
        WriteBytes(path_, content);
        return IniFile(path_);
    }

    TempDir dir_;
    // Built from dir_, so it must stay declared after it.
    const std::string path_ = dir_.File("kanadex.INI");
};

// "ゾ" is 83 5D: its second byte is "]". "表" is 95 5C.
constexpr std::string_view kReadFixture =
    "Orphan=before any section\r\n"
    "[Pos]\r\n"
    "Left=1\r\n"
    "  Spaced  =   two words   \r\n"
    "Double=\"  quoted  \"\r\n"
    "Single='quoted'\r\n"
    "Mixed=\"quoted'\r\n"
    "Lone=\"\r\n"
    "Inner=a \"b\" c\r\n"
    "Empty=\r\n"
    "Blank=   \r\n"
    "EmptyQuotes=\"\"\r\n"
    "Equals=a=b\r\n"
    "Twice=first\r\n"
    "Twice=second\r\n"
    "NoEquals\r\n"
    "[DATA]\n"
    "NAME0=\x95\x5c\\\n"
    "[\x83\x5d]\r"
    "Key=kana section\r"
    "[Pos]\r\n"
    "Late=in a second Pos section\r\n"
    "[Last]\r\n"
    "Unterminated=end";

// Names match without regard to case, and the first match wins: Twice gives "first", and Late is
// not found because only the first [Pos] is searched. The section 83 5D must be read by character.
// Ending its header at the first 5D byte would name it 83, which the table expects not to exist.
TEST_F(IniFileTest, ReadsTextValues) {
    const IniFile ini = Open(kReadFixture);
    // The expected "default" means that no such key was found. A key with nothing, blanks or an
    // empty pair of quotes after it is found and gives an empty string.
    constexpr struct {
        const char* section;
        const char* key;
        const char* expected;
    } kCases[] = {
        {"Pos", "Left", "1"},
        {"pos", "LEFT", "1"},
        {"Pos", "Spaced", "two words"},
        {"Pos", "Double", "  quoted  "},
        {"Pos", "Single", "quoted"},
        {"Pos", "Mixed", "\"quoted'"},
        {"Pos", "Lone", "\""},
        {"Pos", "Inner", "a \"b\" c"},
        {"Pos", "Empty", ""},
        {"Pos", "Blank", ""},
        {"Pos", "EmptyQuotes", ""},
        {"Pos", "Equals", "a=b"},
        {"Pos", "Twice", "first"},
        {"Pos", "NoEquals", "default"},
        {"Pos", "Missing", "default"},
        {"Pos", "Orphan", "default"},
        {"Pos", "Late", "default"},
        {"Data", "Name0", "\x95\x5c\\"},
        {"\x83\x5d", "key", "kana section"},
        {"\x83", "key", "default"},
        {"Missing", "Left", "default"},
        {"Last", "Unterminated", "end"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.expected);
    }
}

// The quotes come off before the cut: the quoted value is 3002 bytes in the file, yet it gives
// 2047 bytes of v with no quote among them.
TEST_F(IniFileTest, LongValueIsCutTo2047Bytes) {
    const std::string value(3000, 'v');
    const IniFile ini = Open("[S]\r\nPlain=" + value + "\r\nQuoted=\"" + value + "\"\r\n");
    EXPECT_EQ(ini.ReadString("S", "Plain", ""), value.substr(0, 2047));
    EXPECT_EQ(ini.ReadString("S", "Quoted", ""), value.substr(0, 2047));
}

TEST_F(IniFileTest, MissingOrUnreadableFileIsEmpty) {
    const IniFile missing(dir_.File("none.INI"));
    EXPECT_EQ(missing.ReadString("Pos", "Left", "default"), "default");
    // A folder can't be read as a file, and that too must end in defaults, not in an exception.
    const IniFile folder(dir_.path());
    EXPECT_EQ(folder.ReadInteger("Pos", "Left", 7), 7);
}

// Decimal values must fit a signed 32-bit integer, so 2147483648 gives the default. Hexadecimal
// ones may fill all 32 bits and wrap, so $FFFFFFFF is -1. The size of the value decides, not the
// count of digits: $000000064 is still 100. A sign can't be combined with a hexadecimal prefix.
// Blanks kept by quotes are skipped before the number but not after it.
TEST_F(IniFileTest, ReadsIntegers) {
    constexpr std::int32_t kDefault = 100;
    // The smallest value is spelled as a subtraction because 2147483648 alone doesn't fit a 32-bit
    // int.
    constexpr struct {
        const char* value;
        std::int32_t expected;
    } kCases[] = {
        {"100", 100},
        {"$64", 100},
        {"0x64", 100},
        {"0X64", 100},
        {"x64", 100},
        {"X64", 100},
        {"$aBcD", 0xABCD},
        {"\" 100\"", 100},
        {"\" \t$64\"", 100},
        {"\" 0x64\"", 100},
        {"-5", -5},
        {"+7", 7},
        {"0", 0},
        {"-0", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$7FFFFFFF", 2147483647},
        {"$FFFFFFFF", -1},
        {"$80000000", -2147483647 - 1},
        {"$000000064", 100},
        {"2147483648", kDefault},
        {"-2147483649", kDefault},
        {"$100000000", kDefault},
        {"-$5", kDefault},
        {"+$5", kDefault},
        {"-0x5", kDefault},
        {"+-5", kDefault},
        {"--5", kDefault},
        {"+", kDefault},
        {"-", kDefault},
        {"$", kDefault},
        {"0x", kDefault},
        {"x", kDefault},
        {"$-5", kDefault},
        {"$G", kDefault},
        {"word", kDefault},
        {"1 2", kDefault},
        {"\"12 \"", kDefault},
        {"12abc", kDefault},
        {"1.5", kDefault},
        {"", kDefault},
        {"\x82\x50", kDefault},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.value);
        const IniFile ini = Open(std::string("[Pos]\r\nLeft=") + c.value + "\r\n");
        EXPECT_EQ(ini.ReadInteger("Pos", "Left", kDefault), c.expected);
    }
    // A section without the key gives the default just as an unusable value does.
    const IniFile ini = Open("[Pos]\r\n");
    EXPECT_EQ(ini.ReadInteger("Pos", "Left", kDefault), kDefault);
}

// One write to one file. The after text is the whole file, so a change to any other line shows up.
struct WriteCase {
    const char* name;
    std::optional<std::string_view> before;  // no file when empty
    const char* section;
    const char* key;
    const char* value;
    std::string_view after;
    const char* readBack = nullptr;  // when it differs from value
};

// A replaced value keeps the key's spelling, the blanks around it and its line end. A new line
// ends in CR LF even in a file of LF lines, and an unterminated last line is ended first. A new
// key goes behind the last key of its section, or right under the header if there is none. In the
// case of two [Pos] sections, B is added to the first although the second has one, since reading
// looks only in the first.
const WriteCase kWrites[] = {
    {"value replaced where it stands, layout kept", "; c\r\n[Pos]\r\n  left = 5  \r\nTop=1\r\n",
     "Pos", "Left", "10", "; c\r\n[Pos]\r\n  left = 10  \r\nTop=1\r\n"},
    {"quoted value replaced", "[Data]\r\nName0=\"old\"\r\n", "Data", "Name0", "new",
     "[Data]\r\nName0=new\r\n"},
    {"empty value filled", "[Data]\r\nName0=\r\n", "Data", "Name0", "x", "[Data]\r\nName0=x\r\n"},
    {"value emptied", "[Data]\r\nName0=x\r\n", "Data", "Name0", "", "[Data]\r\nName0=\r\n"},
    {"LF and lone CR line ends kept", "[Pos]\nLeft=5\nTop=1\r", "Pos", "Left", "6",
     "[Pos]\nLeft=6\nTop=1\r"},
    {"new key after the last key, before blank lines and comments",
     "[Pos]\r\nLeft=5\r\n\r\n; next\r\n[Data]\r\nnum=1\r\n", "Pos", "Top", "7",
     "[Pos]\r\nLeft=5\r\nTop=7\r\n\r\n; next\r\n[Data]\r\nnum=1\r\n"},
    {"new key in a section without keys", "[Pos]\n\n[Data]\n", "Pos", "Top", "7",
     "[Pos]\nTop=7\r\n\n[Data]\n"},
    {"new key after an unterminated last line", "[Pos]\r\nLeft=5", "Pos", "Top", "7",
     "[Pos]\r\nLeft=5\r\nTop=7\r\n"},
    {"new key into the first of two same sections", "[Pos]\r\nA=1\r\n[Pos]\r\nB=2\r\n", "POS", "B",
     "3", "[Pos]\r\nA=1\r\nB=3\r\n[Pos]\r\nB=2\r\n"},
    {"new section at the end", "x=1\r\n[Pos]\r\nLeft=5\r\n\r\n", "Edit", "Path", "vi",
     "x=1\r\n[Pos]\r\nLeft=5\r\n\r\n[Edit]\r\nPath=vi\r\n"},
    {"new section after an unterminated last line", "; only a comment", "Edit", "Path", "vi",
     "; only a comment\r\n[Edit]\r\nPath=vi\r\n"},
    {"missing file created", std::nullopt, "Edit", "Path", "\x95\x5c",
     "[Edit]\r\nPath=\x95\x5c\r\n"},
    {"empty file", "", "Edit", "Path", "vi", "[Edit]\r\nPath=vi\r\n"},
    {"value written as it is, its outer blanks lost when read", "[S]\r\nK=x\r\n", "S", "K",
     " a b\t", "[S]\r\nK= a b\t\r\n", "a b"},
    // Reading takes a pair of matching quotes off, so a value with its own pair gets another.
    {"quoted text gets a pair of quotes more", "[S]\r\n", "S", "K", "'a'", "[S]\r\nK=\"'a'\"\r\n"},
    {"double-quoted text", "[S]\r\n", "S", "K", "\"Home\"", "[S]\r\nK=\"\"Home\"\"\r\n"},
    {"a pair of quotes alone", "[S]\r\n", "S", "K", "\"\"", "[S]\r\nK=\"\"\"\"\r\n"},
    {"quotes that do not match", "[S]\r\n", "S", "K", "'a\"", "[S]\r\nK='a\"\r\n"},
    {"one quote written as it is", "[S]\r\n", "S", "K", "\"a", "[S]\r\nK=\"a\r\n"},
    {"key under a kana section name", "[\x83\x5d]\r\nK=1\r\n", "\x83\x5d", "K", "2",
     "[\x83\x5d]\r\nK=2\r\n"},
};

TEST_F(IniFileTest, WritesChangeOnlyTheirOwnLine) {
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.name);
        // The cases share one path, so a file left by the previous case would spoil the one that
        // starts without a file.
        std::remove(path_.c_str());
        if (c.before) {
            WriteBytes(path_, *c.before);
        }
        IniFile ini(path_);
        ini.WriteString(c.section, c.key, c.value);
        // Read before Save, this checks the value held in memory; the bytes on disk are compared
        // after it.
        EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.readBack ? c.readBack : c.value);
        ini.Save();
        EXPECT_EQ(ReadBytes(path_), c.after);
    }
}

// The hexadecimal $FFFFFFFF is read as -1 and goes back as "-1", so the notation is not kept. The
// smallest 32-bit value checks that its sign and all ten digits are written.
TEST_F(IniFileTest, IntegersAreWrittenInDecimal) {
    IniFile ini = Open("[Pos]\r\nLeft=$FFFFFFFF\r\n");
    ini.WriteInteger("Pos", "Left", ini.ReadInteger("Pos", "Left", 0));
    ini.WriteInteger("Pos", "Top", -2147483647 - 1);
    ini.Save();
    EXPECT_EQ(ReadBytes(path_), "[Pos]\r\nLeft=-1\r\nTop=-2147483648\r\n");
}

TEST_F(IniFileTest, ReadOnlyFileIsRefusedAndKept) {
    constexpr std::string_view kContent = "[Pos]\r\nLeft=5\r\n";
    IniFile ini = Open(kContent);
    // Taken away only after the file has been written and opened, so that Save is the step that
    // meets the read-only mode.
    ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
    ini.WriteInteger("Pos", "Left", 6);
    // The write above changes only memory, so the refusal comes here. The file's mode alone would
    // not stop a new file from being renamed over it, as that needs write permission on the
    // folder; Save must refuse in either case.
    EXPECT_THROW(ini.Save(), std::system_error);
    EXPECT_EQ(ReadBytes(path_), kContent);
}

}  // namespace
}  // namespace kanadex
