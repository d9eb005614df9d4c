#include "settings/rw_ini.h"

#include "platform/code_page.h"
#include "settings/ini_file.h"
#include "support/as_user.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace kanadex {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The settings lie in a folder named "表ソ.d": both characters end in the byte of "\", and the
// folder name holds a dot. The location is given in CP932, the file is opened by its UTF-8 name.
class RwIniTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::create_directory(nativeFolder_));
        SetSettingsLocation({folder_ + "kanadex.INI", folder_});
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
}

TEST_F(RwIniTest, DefaultDataFilesFollowTheProgramFolderOfEachRead) {
    ReadIni();
    SetSettingsLocation({"/elsewhere/kanadex.INI", "/elsewhere/"});
    ReadIni();
    EXPECT_EQ(DataFiles[0], "/elsewhere/tel.csv");
    EXPECT_EQ(DataFiles[3], "/elsewhere/train.csv");
}

TEST_F(RwIniTest, FirstWriteCreatesTheFileWithAllKeys) {
    ReadIni();
    WriteIni();
    EXPECT_EQ(ReadBytes(nativeIni_),
              "[Pos]\r\n"
              "Left=100\r\n"
              "Top=100\r\n"
              "[Data]\r\n"
              "File0=" +
                  folder_ +
                  "tel.csv\r\n"
                  "File1=" +
                  folder_ +
                  "tel.csv\r\n"
                  "File2=" +
                  folder_ +
                  "train.csv\r\n"
                  "File3=" +
                  folder_ +
                  "train.csv\r\n"
                  "Name0=\x8e\xa9\x91\xee\x97\x70\r\n"
                  "Name1=\x89\xef\x8e\xd0\x97\x70\r\n"
                  "Name2=\x8e\x9e\x8d\x8f\x95\x5c\x82\x50\r\n"
                  "Name3=\x8e\x9e\x8d\x8f\x95\x5c\x82\x51\r\n"
                  "num=0\r\n"
                  "[Edit]\r\n"
                  "Path=notepad.exe\r\n");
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
              "; kanadex settings\n"
              "[POS]\n"
              "LEFT = 100\n"
              "Width=300\n"
              "Top=100\r\n"
              "\n"
              "[Other]\r\n"
              "Top=1\r\n"
              "[data]\r\n"
              "Name0=\r\n"
              "Name1=  \x89\xef\x8e\xd0  \r\n"
              "NUM=0\r\n"
              "File0=/d/\x95\x5c.csv\r\n"
              "File1=" +
                  folder_ +
                  "tel.csv\r\n"
                  "File2=" +
                  folder_ +
                  "train.csv\r\n"
                  "File3=" +
                  folder_ +
                  "train.csv\r\n"
                  "Name2=\x8e\x9e\x8d\x8f\x95\x5c\x82\x50\r\n"
                  "Name3=\x8e\x9e\x8d\x8f\x95\x5c\x82\x51\r\n"
                  "; end of data\r\n"
                  "[Edit]\r\n"
                  "Path=/usr/bin/\x83\x5c\r\n");
}

TEST_F(RwIniTest, ReadOnlyFileIsReadButNeverWritten) {
    const std::string content = "[Pos]\r\nLeft=5\r\n";
    WriteBytes(nativeIni_, content);
    ASSERT_EQ(chmod(nativeIni_.c_str(), 0444), 0);
    ReadIni();
    EXPECT_EQ(WinLeft, 5);
    WinLeft = 6;
    try {
        WriteIni();
        ADD_FAILURE() << "no error";
    } catch (const ESettingsWriteError& error) {
        EXPECT_EQ(error.what(), nativeIni_ + " に書き込めません");
    }
    EXPECT_EQ(ReadBytes(nativeIni_), content);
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
    EXPECT_TRUE(
        std::filesystem::is_regular_file(Cp932ToUtf8(where.programFolder) + "kanadex_core_tests"));
}

}  // namespace
}  // namespace kanadex
