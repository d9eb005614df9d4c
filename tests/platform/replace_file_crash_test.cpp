#include "platform/replace_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <string>

namespace kanadex {
namespace {

using test::FolderEntries;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// A process saving in a loop is killed at random moments: before, while and after it writes,
// flushes and renames. The file holds one content or the other whole every time, and the next
// complete save removes the temporary files that the killed processes left.
TEST(ReplaceFileCrashTest, KilledSavesLeaveOneContentWholeAndTheNextSaveCleansUp) {
    TempDir dir;
    const std::string path = dir.File("data.txt");
    // Of different lengths, so that a mix of the two cannot pass for either.
    const std::string first(3 << 20, 'a');
    const std::string second((4 << 20) + 1, 'b');
    WriteBytes(path, first);
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<useconds_t> delay(0, 40000);
    constexpr int kKills = 40;
    int torn = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (bool even = true;; even = !even) {
                ReplaceFileAtomically(path, even ? second : first);
            }
        }
        ::usleep(delay(random));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::string content = ReadBytes(path);
        torn += content != first && content != second;
    }
    EXPECT_EQ(torn, 0);
    ReplaceFileAtomically(path, "done");
    EXPECT_EQ(ReadBytes(path), "done");
    EXPECT_EQ(FolderEntries(dir.path()), std::set<std::string>{"data.txt"});
}

}  // namespace
}  // namespace kanadex
