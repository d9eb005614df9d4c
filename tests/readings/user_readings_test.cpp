/*
 * Exercises the store of typed readings against real files in a temporary folder, comparing the
 * bytes and permissions left on disk as well as what lookups return. Names go in as CP932 bytes
 * and readings as UTF-8, while the file holds both in CP932. Each change is expected on disk at
 * once, so a second store opened on the same path must see it. The last test changes the process
 * environment and puts it back afterwards.
 */
#include "readings/user_readings.h"

#include "support/cp932.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kanadex {
namespace {

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // The mask drops the file type bits, so the result compares directly with an octal mode such
    // as 0600.
    return info.st_mode & 07777;
}

// Names are kept as the data file holds them, a second byte that looks like "\" included
// (表 is 0x95 0x5C).
TEST(UserReadingsTest, KeepsReadingsPrivatelyAndByTheNamesBytes) {
    test::TempDir dir;
    const std::string file = dir.File("kanadex/readings");
    const std::string hyo = test::Cp932("表 ソ子");
    {
        UserReadings readings(file);
        EXPECT_EQ(readings.Find(hyo), nullptr);
        readings.Set(hyo, "おもて そこ");
        readings.Set(test::Cp932("山田"), "やまだ");
        readings.Set(test::Cp932("山田"), "ヤマダ");
        // An empty reading removes the entry, or adds none where the name had none, so 田中 must not
        // appear in the file.
        readings.Set(test::Cp932("田中"), "");
    }
    EXPECT_EQ(ModeOf(dir.File("kanadex")), 0700u);
    EXPECT_EQ(ModeOf(file), 0600u);
    // 山田 comes first although it was set after 表: its lead byte 0x8E sorts before 0x95.
    EXPECT_EQ(test::ReadBytes(file),
              test::Cp932("山田,ヤマダ") + "\n" + hyo + "," + test::Cp932("おもて そこ") + "\n");

    UserReadings again(file);
    ASSERT_NE(again.Find(hyo), nullptr);
    EXPECT_EQ(*again.Find(hyo), "おもて そこ");
    again.Set(hyo, "");
    EXPECT_EQ(again.Find(hyo), nullptr);
    EXPECT_EQ(test::ReadBytes(file), test::Cp932("山田,ヤマダ") + "\n");
}

TEST(UserReadingsTest, AFileThatCannotBeReadOrWrittenIsNeverReplacedUnseen) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.File("readings"));
    EXPECT_THROW(UserReadings(dir.File("readings")), std::system_error);

    test::WriteBytes(dir.File("taken"), "");
    EXPECT_THROW(UserReadings(dir.File("taken/readings")), std::system_error);

    // The folder's place is taken by a file after the readings were read: the reading cannot be
    // kept, and is not known.
    UserReadings readings(dir.File("later/readings"));
    // This works only because opening the store on a missing folder did not create that folder.
    test::WriteBytes(dir.File("later"), "");
    EXPECT_THROW(readings.Set("x", "えっくす"), std::system_error);
    EXPECT_EQ(readings.Find("x"), nullptr);
}

TEST(UserReadingsTest, LivesInTheStateFolder) {
    const char* home = std::getenv("HOME");
    const char* state = std::getenv("XDG_STATE_HOME");
    // Copies are needed because setenv may invalidate the pointers getenv returned.
    const std::string savedHome = home ? home : "";
    const std::string savedState = state ? state : "";
    ::setenv("HOME", "/home/someone", 1);
    struct Case {
        const char* state;
        const char* file;
    };
    // A relative or empty XDG_STATE_HOME counts as unset, so the path falls back to HOME.
    const Case cases[] = {
        {"/var/state", "/var/state/kanadex/readings"},
        {"relative/state", "/home/someone/.local/state/kanadex/readings"},
        {"", "/home/someone/.local/state/kanadex/readings"},
    };
    for (const Case& c : cases) {
        ::setenv("XDG_STATE_HOME", c.state, 1);
        EXPECT_EQ(UserReadingsFile(), c.file);
    }
    ::setenv("HOME", savedHome.c_str(), 1);
    if (state) {
        ::setenv("XDG_STATE_HOME", savedState.c_str(), 1);
    } else {
        ::unsetenv("XDG_STATE_HOME");
    }
}

}  // namespace
}  // namespace kanadex
