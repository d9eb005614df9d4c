#include "settings/rw_ini.h"

#include "platform/code_page.h"
#include "settings/ini_file.h"
#include "support/as_user.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <string>

namespace kanadex {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The settings lie in a folder named "表ソ.d": both characters end in the byte of "\", and the
// folder name holds a dot. The location is the file system's name; stored paths are CP932.
class RwIniTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::create_directory(nativeFolder_));
        SetSettingsLocation({nativeIni_, nativeFolder_});
    }

    TempDir dir_;
    const std::string folder_ = dir_.path() + "/\x95\x5c\x83\x5c.d/";
    const std::string nativeFolder_ = dir_.path() + "/表ソ.d/";
    const std::string nativeIni_ = nativeFolder_ + "kanadex.INI";
};

TEST_F(RwIniTest, MissingFileGivesEveryDefault) {
    ReadIni();
    EXPECT_EQ(WinLeft, 100);
    EXPECT_EQ(WinTop, 100);
    EXPECT_EQ(DataFiles[0], folder_ + "tel.csv");
    EXPECT_EQ(DataFiles[1], folder_ + "tel.csv");
    EXPECT_EQ(DataFiles[2], folder_ + "train.csv");
    EXPECT_EQ(DataFiles[3], folder_ + "train.csv");
    EXPECT_EQ(Cp932ToUtf8(DataNames[0]), "自宅用");
    EXPECT_EQ(Cp932ToUtf8(DataNames[1]), "会社用");
    EXPECT_EQ(Cp932ToUtf8(DataNames[2]), "時刻表１");
    EXPECT_EQ(Cp932ToUtf8(DataNames[3]), "時刻表２");
    EXPECT_EQ(DataNum, 0);
    EXPECT_EQ(EditorPath, "notepad.exe");
    EXPECT_EQ(VCardNoReadingTabs, (std::array<std::string, 4>{"1", "1", "1", "1"}));
}

TEST_F(RwIniTest, DefaultDataFilesFollowTheProgramFolderOfEachRead) {
    ReadIni();
    SetSettingsLocation({"/elsewhere/kanadex.INI", "/elsewhere/"});
    ReadIni();
    EXPECT_EQ(DataFiles[0], "/elsewhere/tel.csv");
    EXPECT_EQ(DataFiles[3], "/elsewhere/train.csv");
}

// The line of each key when the settings hold their defaults, data files stored in folder
// (empty: in the program's folder, stored relative to it).
std::map<std::string, std::string> DefaultLines(const std::string& folder = "") {
    return {
        {"Left", "Left=100\r\n"},
        {"Top", "Top=100\r\n"},
        {"File0", "File0=" + folder + "tel.csv\r\n"},
        {"File1", "File1=" + folder + "tel.csv\r\n"},
        {"File2", "File2=" + folder + "train.csv\r\n"},
        {"File3", "File3=" + folder + "train.csv\r\n"},
        {"Name0", "Name0=\x8e\xa9\x91\xee\x97\x70\r\n"},          // 自宅用
        {"Name1", "Name1=\x89\xef\x8e\xd0\x97\x70\r\n"},          // 会社用
        {"Name2", "Name2=\x8e\x9e\x8d\x8f\x95\x5c\x82\x50\r\n"},  // 時刻表１
        {"Name3", "Name3=\x8e\x9e\x8d\x8f\x95\x5c\x82\x51\r\n"},  // 時刻表２
        {"num", "num=0\r\n"},
        {"Path", "Path=notepad.exe\r\n"},
        {"Tab0", "VCardNoReadingTab0=1\r\n"},
        {"Tab1", "VCardNoReadingTab1=1\r\n"},
        {"Tab2", "VCardNoReadingTab2=1\r\n"},
        {"Tab3", "VCardNoReadingTab3=1\r\n"},
    };
}

// The default lines of keys, in the order given, with any other text between them.
std::string Compose(const std::map<std::string, std::string>& lines,
                    std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts) {
        const auto line = lines.find(part);
        text += line != lines.end() ? line->second : part;
    }
    return text;
}

TEST_F(RwIniTest, FirstWriteCreatesTheFileWithAllKeys) {
    ReadIni();
    WriteIni();
    EXPECT_EQ(ReadBytes(nativeIni_),
              Compose(DefaultLines(), {"[Pos]\r\n",     "Left",  "Top",   "[Data]\r\n", "File0",
                                       "File1",         "File2", "File3", "Name0",      "Name1",
                                       "Name2",         "Name3", "num",   "[Edit]\r\n", "Path",
                                       "[Kanadex]\r\n", "Tab0",  "Tab1",  "Tab2",       "Tab3"}));
}

// Each data set keeps its own tab for vCards without a reading, as bytes; a file of an older
// version has none and gives the first group tab. An empty value stays empty, as any text key's.
TEST_F(RwIniTest, NoReadingTabsArePerDataSetAndKeptAsBytes) {
    WriteBytes(nativeIni_,
               "[Pos]\r\nLeft=5\r\n[kanadex]\r\nVCardNoReadingTab1=6\r\n"
               "VCardNoReadingTab2=\x82\xa0\r\nVCardNoReadingTab3=\r\n");
    ReadIni();
    EXPECT_EQ(VCardNoReadingTabs, (std::array<std::string, 4>{"1", "6", "\x82\xa0", ""}));

    VCardNoReadingTabs[0] = "12";
    WriteIni();
    EXPECT_EQ(ReadBytes(nativeIni_),
              "[Pos]\r\nLeft=5\r\nTop=100\r\n[kanadex]\r\nVCardNoReadingTab1=6\r\n"
              "VCardNoReadingTab2=\x82\xa0\r\nVCardNoReadingTab3=\r\nVCardNoReadingTab0=12\r\n"
              "[Data]\r\n" +
                  Compose(DefaultLines(), {"File0", "File1", "File2", "File3", "Name0", "Name1",
                                           "Name2", "Name3", "num", "[Edit]\r\n", "Path"}));
}

// Written by hand: other sections and keys, comments, LF line ends, names in other letter cases.
TEST_F(RwIniTest, WriteKeepsEverythingButTheSettingsValues) {
    WriteBytes(nativeIni_,
               "; kanadex settings\n"
               "[POS]\n"
               "LEFT = $64\n"
               "Width=300\n"
               "\n"
               "[Other]\r\n"
               "Top=1\r\n"
               "[data]\r\n"
               "Name0=\r\n"
               "Name1=\"  \x89\xef\x8e\xd0  \"\r\n"
               "NUM=two\r\n"
               "File0=/d/\x95\x5c.csv\r\n"
               "; end of data\r\n");
    ReadIni();
    EXPECT_EQ(WinLeft, 100);
    EXPECT_EQ(WinTop, 100);
    EXPECT_EQ(DataNames[0], "");
    EXPECT_EQ(DataNames[1], "  \x89\xef\x8e\xd0  ");
    EXPECT_EQ(DataNum, 0);
    EXPECT_EQ(DataFiles[0], "/d/\x95\x5c.csv");

    EditorPath = "/usr/bin/\x83\x5c";
    WriteIni();
    EXPECT_EQ(ReadBytes(nativeIni_),
              Compose(DefaultLines(),
                      {"; kanadex settings\n[POS]\nLEFT = 100\nWidth=300\n", "Top",
                       "\n[Other]\r\nTop=1\r\n[data]\r\nName0=\r\nName1=  \x89\xef\x8e\xd0  \r\n"
                       "NUM=0\r\nFile0=/d/\x95\x5c.csv\r\n",
                       "File1", "File2", "File3", "Name2", "Name3",
                       "; end of data\r\n[Edit]\r\nPath=/usr/bin/\x83\x5c\r\n[Kanadex]\r\n", "Tab0",
                       "Tab1", "Tab2", "Tab3"}));
}

// "josé" and "ツール〜" (U+301C, as Japanese input methods type it on Linux) have no CP932 form.
TEST_F(RwIniTest, ProgramFolderThatCp932CannotWriteGivesBareDefaultNames) {
    const struct {
        const char* folder;
        bool storable;
    } cases[] = {{"plain", true},
                 {"jos\xc3\xa9", false},
                 {"\xe3\x83\x84\xe3\x83\xbc\xe3\x83\xab\xe3\x80\x9c", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = dir_.path() + "/" + c.folder + "/";
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        SetSettingsLocation({folder + "kanadex.INI", folder});

        ReadIni();
        const std::string stored = c.storable ? folder : "";
        EXPECT_EQ(DataFiles[1], stored + "tel.csv");
        EXPECT_EQ(DataFiles[3], stored + "train.csv");
        EXPECT_EQ(DataFileNativePath(DataFiles[1]), folder + "tel.csv");
        WriteIni();
        EXPECT_NE(ReadBytes(folder + "kanadex.INI").find("File1=tel.csv\r\n"), std::string::npos);
    }
}

TEST_F(RwIniTest, RelativeDataFilePathsLieInTheProgramFolder) {
    const struct {
        const char* stored;
        std::string opened;
    } cases[] = {
        {"/data/tel.csv", "/data/tel.csv"},
        {"tel.csv", nativeFolder_ + "tel.csv"},
        {"sub/\x95\x5c.csv", nativeFolder_ + "sub/表.csv"},
        {"../x.csv", nativeFolder_ + "../x.csv"},
        // An empty path names no file, not the folder.
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(DataFileNativePath(c.stored), c.opened);
    }
}

// The data files in the program's folder, or below it, move with it: they are stored relative
// to it, and the settings read in the moved folder open the files there. Files elsewhere, and a
// folder that only begins like the program's, stay absolute; a file written with full paths
// before keeps opening them.
TEST_F(RwIniTest, DataFilesInTheProgramFolderMoveWithIt) {
    ReadIni();
    DataFiles[1] = folder_ + "sub/\x95\x5c.csv";
    const std::string outside = dir_.path() + "/other/tel.csv";
    DataFiles[2] = outside;
    const std::string lookAlike = dir_.path() + "/\x95\x5c\x83\x5c.dx/tel.csv";
    DataFiles[3] = lookAlike;
    WriteIni();
    const std::string written = ReadBytes(nativeIni_);
    for (const std::string& line :
         {std::string("File0=tel.csv\r\n"), std::string("File1=sub/\x95\x5c.csv\r\n"),
          "File2=" + outside + "\r\n", "File3=" + lookAlike + "\r\n"}) {
        EXPECT_NE(written.find(line), std::string::npos) << line;
    }

    const std::string moved = dir_.path() + "/moved/";
    std::filesystem::rename(nativeFolder_, moved);
    SetSettingsLocation({moved + "kanadex.INI", moved});
    ReadIni();
    EXPECT_EQ(DataFileNativePath(DataFiles[0]), moved + "tel.csv");
    EXPECT_EQ(DataFileNativePath(DataFiles[1]), moved + "sub/表.csv");
    EXPECT_EQ(DataFileNativePath(DataFiles[2]), outside);

    WriteBytes(moved + "kanadex.INI", "[Data]\r\nFile0=" + folder_ + "tel.csv\r\n");
    ReadIni();
    EXPECT_EQ(DataFileNativePath(DataFiles[0]), nativeFolder_ + "tel.csv");
}

// What a settings file holds beyond the twelve keys would be lost if one that cannot be read
// whole were written: one its user may write but not read, a FIFO, which is also never waited on.
TEST_F(RwIniTest, SettingsFileThatCannotBeReadIsReadAsDefaultsAndNeverWritten) {
    const std::string content = "; comment\r\n[Pos]\r\nLeft=5\r\n[Other]\r\nKey=1\r\n";
    const auto readThenWrite = [] {
        ReadIni();
        std::string result = "Left=" + std::to_string(WinLeft) + "; ";
        try {
            WriteIni();
            result += "written";
        } catch (const ESettingsWriteError& error) {
            result += error.what();
        }
        return result;
    };
    const std::string refused = "Left=100; " + nativeIni_ + " に書き込めません";

    ASSERT_EQ(::mkfifo(nativeIni_.c_str(), 0666), 0);
    EXPECT_EQ(readThenWrite(), refused);
    EXPECT_TRUE(std::filesystem::is_fifo(nativeIni_));
    std::filesystem::remove(nativeIni_);

    if (!test::IsRoot()) {
        GTEST_SKIP() << "root reads any file; this user would read none of mode 0200 in a child";
    }
    WriteBytes(nativeIni_, content);
    ASSERT_EQ(::chmod(nativeIni_.c_str(), 0200), 0);
    ASSERT_EQ(::chown(nativeIni_.c_str(), test::kNobody, test::kNoGroup), 0);
    ASSERT_EQ(::chown(nativeFolder_.c_str(), test::kNobody, test::kNoGroup), 0);
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    EXPECT_EQ(test::RunAsUser(test::kNobody, test::kNoGroup, {}, readThenWrite), refused);
    EXPECT_EQ(ReadBytes(nativeIni_), content);
}

// A shared install: the settings file lies in a folder the user may not write, and the file
// itself is open to the user's writes. No new file can stand in for it there, so it is written
// in place, behind a copy in the user's cache folder; it keeps its owner and mode.
TEST_F(RwIniTest, SettingsFileWritableInAFolderThatIsNotIsWrittenInPlace) {
    if (!test::IsRoot()) {
        GTEST_SKIP() << "a folder of another user needs root";
    }
    WriteBytes(nativeIni_, "; shared\r\n[Pos]\r\nLeft=5\r\n");
    ASSERT_EQ(::chmod(nativeIni_.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(nativeFolder_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    const std::string home = dir_.File("home");
    ASSERT_TRUE(std::filesystem::create_directory(home));
    ASSERT_EQ(::chown(home.c_str(), test::kNobody, test::kNoGroup), 0);
    const char* oldHome = std::getenv("HOME");
    const std::string keptHome = oldHome != nullptr ? oldHome : "";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    const std::string result = test::RunAsUser(test::kNobody, test::kNoGroup, {}, [] {
        ReadIni();
        WinLeft = 7;
        try {
            WriteIni();
            return std::string("written");
        } catch (const ESettingsWriteError& error) {
            return std::string(error.what());
        }
    });
    ::setenv("HOME", keptHome.c_str(), 1);
    ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(result, "written");
    EXPECT_TRUE(ReadBytes(nativeIni_).starts_with("; shared\r\n[Pos]\r\nLeft=7\r\n"));
    struct stat status {};
    ASSERT_EQ(::stat(nativeIni_.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_EQ(status.st_mode & 07777, 0666u);
    EXPECT_EQ(test::FolderEntries(nativeFolder_), std::set<std::string>{"kanadex.INI"});
}

TEST_F(RwIniTest, DataNumOutsideTheDataSetsIsKeptButNeverUsed) {
    constexpr struct {
        const char* stored;
        std::int32_t dataNum;
        int inUse;
    } kCases[] = {
        {"0", 0, 0},   {"3", 3, 3},          {"4", 4, 0},
        {"-1", -1, 0}, {"$FFFFFFFF", -1, 0}, {"2147483647", 2147483647, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.stored);
        WriteBytes(nativeIni_, std::string("[Data]\r\nnum=") + c.stored + "\r\n");
        ReadIni();
        EXPECT_EQ(DataNum, c.dataNum);
        EXPECT_EQ(DataSetInUse(), c.inUse);
        WriteIni();
        EXPECT_EQ(IniFile(nativeIni_).ReadInteger("Data", "num", 12345), c.dataNum);
    }
}

TEST(ProgramSettingsLocationTest, SettingsFileLiesBesideTheProgramWithItsName) {
    const SettingsLocation where = ProgramSettingsLocation();
    EXPECT_EQ(where.iniPath, where.programFolder + "kanadex_core_tests.INI");
    EXPECT_TRUE(std::filesystem::is_regular_file(where.programFolder + "kanadex_core_tests"));
}

// The program file goes away between the read and the write, as at a rebuild or an upgrade;
// the settings still go where they were read from, in a folder that CP932 cannot name too.
TEST(ProgramSettingsLocationTest, IsWorkedOutOnceAtTheFirstRead) {
    for (const char* name : {"plain", "\xe3\x83\x84\xe3\x83\xbc\xe3\x83\xab\xe3\x80\x9c"}) {
        SCOPED_TRACE(name);
        const TempDir dir;
        const std::string folder = dir.File(name);
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        const std::string program = folder + "/kanadex";
        std::filesystem::copy_file(KANADEX_SETTINGS_LOCATION_CHILD, program);

        const int status = std::system(("'" + program + "'").c_str());

        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(test::FolderEntries(folder), std::set<std::string>{"kanadex.INI"});
        EXPECT_NE(ReadBytes(folder + "/kanadex.INI").find("Left=123\r\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace kanadex
