#include "platform/replace_file.h"

#include "support/limits.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace kanadex {
namespace {

namespace fs = std::filesystem;
using test::FolderEntries;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

mode_t PermissionBits(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

int ErrnoOfReplace(const std::string& path, std::string_view content) {
    try {
        ReplaceFileAtomically(path, content);
    } catch (const std::system_error& e) {
        return e.code().value();
    }
    return 0;
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(ReplaceFileTest, ReplacesTheContentAndLeavesNoOtherFile) {
    TempDir dir;
    const std::string path = dir.File("data.txt");
    WriteBytes(path, "old content that is longer than the new one");
    ReplaceFileAtomically(path, "new");
    EXPECT_EQ(ReadBytes(path), "new");
    ReplaceFileAtomically(path, "");
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_EQ(FolderEntries(dir.path()), std::set<std::string>{"data.txt"});
}

TEST(ReplaceFileTest, KeepsTheOldPermissionsAndGivesANewFileTheUmasksOnes) {
    const ScopedUmask umask(077);
    TempDir dir;
    for (const mode_t mode : {0644, 0640, 0604, 0200, 0666}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const std::string path = dir.File("data.txt");
        WriteBytes(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ReplaceFileAtomically(path, "new");
        EXPECT_EQ(PermissionBits(path), mode);
    }
    const std::string created = dir.File("created.txt");
    ReplaceFileAtomically(created, "new");
    EXPECT_EQ(ReadBytes(created), "new");
    EXPECT_EQ(PermissionBits(created), 0600u);
}

TEST(ReplaceFileTest, WritesThroughLinksAndKeepsThemLinks) {
    TempDir dir;
    fs::create_directory(dir.File("real"));
    WriteBytes(dir.File("real/data.txt"), "old");
    // A chain: an absolute link to a relative link, which resolves against its own folder.
    fs::create_symlink("data.txt", dir.File("real/relative.txt"));
    fs::create_symlink(dir.File("real/relative.txt"), dir.File("link.txt"));
    fs::create_symlink("real/missing.txt", dir.File("dangling.txt"));

    ReplaceFileAtomically(dir.File("link.txt"), "new");
    ReplaceFileAtomically(dir.File("dangling.txt"), "made");

    EXPECT_EQ(ReadBytes(dir.File("real/data.txt")), "new");
    EXPECT_EQ(ReadBytes(dir.File("real/missing.txt")), "made");
    EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
    EXPECT_TRUE(fs::is_symlink(dir.File("real/relative.txt")));
    EXPECT_TRUE(fs::is_symlink(dir.File("dangling.txt")));
    EXPECT_EQ(FolderEntries(dir.path()),
              (std::set<std::string>{"real", "link.txt", "dangling.txt"}));
    EXPECT_EQ(FolderEntries(dir.File("real")),
              (std::set<std::string>{"data.txt", "relative.txt", "missing.txt"}));
}

TEST(ReplaceFileTest, RefusesWithTheErrnoOfTheCauseAndChangesNothing) {
    struct Case {
        const char* name;
        std::string path;  // below the folder
        int error;
    };
    const Case cases[] = {
        {"missing folder", "missing/data.txt", ENOENT},
        {"file used as a folder", "plain.txt/data.txt", ENOTDIR},
        {"folder in place of the file", "folder", EISDIR},
        // Root could write it; the missing write bits refuse all the same.
        {"read-only file", "read-only.txt", EACCES},
        {"link loop", "loop-a", ELOOP},
    };
    TempDir dir;
    WriteBytes(dir.File("plain.txt"), "plain");
    WriteBytes(dir.File("read-only.txt"), "kept");
    ASSERT_EQ(::chmod(dir.File("read-only.txt").c_str(), 0444), 0);
    fs::create_directory(dir.File("folder"));
    fs::create_symlink("loop-b", dir.File("loop-a"));
    fs::create_symlink("loop-a", dir.File("loop-b"));
    const std::set<std::string> before = FolderEntries(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrnoOfReplace(dir.File(c.path), "new"), c.error);
        EXPECT_EQ(FolderEntries(dir.path()), before);
    }
    EXPECT_EQ(ReadBytes(dir.File("read-only.txt")), "kept");
    EXPECT_EQ(PermissionBits(dir.File("read-only.txt")), 0444u);
    EXPECT_TRUE(fs::is_empty(dir.File("folder")));
    EXPECT_EQ(ErrnoOfReplace("", "new"), ENOENT);
}

TEST(ReplaceFileTest, FailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.File("data.txt");
    const std::string old(1000, 'o');
    WriteBytes(path, old);
    int error = 0;
    {
        const test::ScopedFileSizeLimit limit(4096);
        error = ErrnoOfReplace(path, std::string(10000, 'n'));
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(FolderEntries(dir.path()), std::set<std::string>{"data.txt"});
}

}  // namespace
}  // namespace kanadex
