#include "records/data_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace kanadex {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

constexpr int kCannotMount = 77;

// A private mount of a small tmpfs on folder, seen by this process alone: root may make one,
// others inside a user namespace of their own where the machine allows it.
bool MountSmallFileSystem(const std::string& folder) {
    const uid_t uid = ::getuid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return false;
        }
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("kanadex-test", folder.c_str(), "tmpfs", 0, "size=1m") == 0;
}

std::size_t FreeBytes(const std::string& folder) {
    struct statvfs status {};
    ::statvfs(folder.c_str(), &status);
    return status.f_bavail * status.f_bsize;
}

std::string SaveOutcome(const std::string& path, const std::string& old, const LineList& lines) {
    std::string outcome;
    try {
        SaveAllLines(path, lines);
        outcome = "saved";
    } catch (const EInOutError& e) {
        outcome = e.what();
    }
    return outcome + (ReadBytes(path) == old ? ", old file whole" : ", old file changed");
}

// A disk that fills up: a save far larger than the free space, and one whose last small write
// finds no room after the first has filled the disk.
TEST(FullDiskTest, SaveOnAFullDiskKeepsTheOldFile) {
    TempDir dir;
    const std::string folder = dir.File("small");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(result[0]);
        if (!MountSmallFileSystem(folder)) {
            ::_exit(kCannotMount);
        }
        const std::string path = folder + "/data.txt";
        const std::string old(100000, 'o');
        WriteBytes(path, old);
        const std::string line(1022, 'n');  // with CR LF, a line of 1 KiB
        std::string outcomes = SaveOutcome(path, old, LineList(2048, line)) + "\n";
        // Leave room for all but the last 100 bytes of the new content.
        const std::size_t pages = 100;
        WriteBytes(folder + "/filler", std::string(FreeBytes(folder) - pages * 4096, 'f'));
        LineList lines(pages * 4, line);
        lines.push_back(std::string(98, 'n'));
        outcomes += SaveOutcome(path, old, lines) + "\n";
        ::write(result[1], outcomes.data(), outcomes.size());
        ::_exit(0);
    }
    ::close(result[1]);
    std::string outcomes;
    char block[4096];
    for (ssize_t got; (got = ::read(result[0], block, sizeof block)) > 0;) {
        outcomes.append(block, static_cast<std::size_t>(got));
    }
    ::close(result[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotMount) {
        GTEST_SKIP() << "this machine lets this user mount no small file system";
    }
    EXPECT_EQ(outcomes,
              "I/O エラー (28), old file whole\n"
              "I/O エラー (28), old file whole\n");
}

}  // namespace
}  // namespace kanadex
