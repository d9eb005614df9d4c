#include "platform/replace_file.h"

#include "platform/backup_copy.h"
#include "platform/file_io.h"
#include "platform/write_in_place.h"
#include "support/as_user.h"
#include "support/temp_dir.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

struct stat StatusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

// Copies of files written in place go to the cache folder that this names.
class ScopedCacheHome {
public:
    explicit ScopedCacheHome(const std::string& folder) {
        if (const char* old = std::getenv("XDG_CACHE_HOME")) {
            old_ = old;
        }
        ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    }
    ~ScopedCacheHome() {
        if (old_.empty()) {
            ::unsetenv("XDG_CACHE_HOME");
        } else {
            ::setenv("XDG_CACHE_HOME", old_.c_str(), 1);
        }
    }

private:
    std::string old_;
};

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

// The file system takes names of up to 255 bytes; the temporary file must not need more.
TEST(ReplaceFileTest, SavesFilesWhoseNamesReachTheLimit) {
    TempDir dir;
    for (const std::size_t length : {200, 241, 250, 255}) {
        SCOPED_TRACE("name of " + std::to_string(length) + " bytes");
        const std::string name(length, 'n');
        WriteBytes(dir.File(name), "old");
        ReplaceFileAtomically(dir.File(name), "new");
        EXPECT_EQ(ReadBytes(dir.File(name)), "new");
        EXPECT_EQ(FolderEntries(dir.path()), std::set<std::string>{name});
        fs::remove(dir.File(name));
    }
}

TEST(ReplaceFileTest, RootSavingAUsersFileLeavesItTheirs) {
    if (!test::IsRoot()) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    TempDir dir;
    const std::string path = dir.File("data.txt");
    WriteBytes(path, "old");
    ASSERT_EQ(::chown(path.c_str(), test::kNobody, test::kUsers), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ReplaceFileAtomically(path, "new");
    const struct stat status = StatusOf(path);
    EXPECT_EQ(status.st_uid, test::kNobody);
    EXPECT_EQ(status.st_gid, test::kUsers);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(path), "new");
}

TEST(ReplaceFileTest, HardLinkedFileIsWrittenInPlaceAndStaysLinked) {
    TempDir dir;
    const ScopedCacheHome cache(dir.File("cache"));
    fs::create_directory(dir.File("data"));
    const std::string path = dir.File("data/data.txt");
    WriteBytes(path, "old content, longer than the new");
    fs::create_hard_link(path, dir.File("data/other name.txt"));
    const ino_t inode = StatusOf(path).st_ino;
    ReplaceFileAtomically(path, "new");
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(ReadBytes(dir.File("data/other name.txt")), "new");
    EXPECT_EQ(StatusOf(path).st_ino, inode);
    EXPECT_EQ(FolderEntries(dir.File("data")),
              (std::set<std::string>{"data.txt", "other name.txt"}));
    EXPECT_TRUE(FolderEntries(dir.File("cache/kanadex")).empty());
    EXPECT_EQ(StatusOf(dir.File("cache/kanadex")).st_mode & 07777, 0700u);
}

// A caller may know the file holds what was written as long as it keeps the stamp told; a file
// written in place tells the stamp its write left, so that a later write by another program is
// not taken for it.
TEST(ReplaceFileTest, TellsTheStampOfTheFileThatTookTheName) {
    TempDir dir;
    const ScopedCacheHome cache(dir.File("cache"));
    WriteBytes(dir.File("data.txt"), "old");
    fs::create_symlink("data.txt", dir.File("link.txt"));
    for (const char* name : {"data.txt", "link.txt", "new.txt"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.File(name);
        const FileStamp written = ReplaceFileAtomically(path, "new content");
        EXPECT_TRUE(written.exists);
        EXPECT_EQ(written, StampOf(path));
    }
    fs::create_hard_link(dir.File("data.txt"), dir.File("other name.txt"));
    const FileStamp inPlace = ReplaceFileAtomically(dir.File("data.txt"), "in place");
    EXPECT_TRUE(inPlace.exists);
    EXPECT_EQ(inPlace, StampOf(dir.File("data.txt")));
    EXPECT_EQ(ReadBytes(dir.File("other name.txt")), "in place");
}

// An unprivileged user saves a file that a new file of theirs could not stand in for: one they
// may write in a folder they may not, one of another owner in a shared sticky folder, one of
// another owner shared through a group. Each keeps its owner, group, mode and inode. A file of
// their own shared with a group is replaced as usual, and keeps its group.
TEST(ReplaceFileTest, UserSavingASharedFileKeepsItsOwnerAndGroup) {
    if (!test::IsRoot()) {
        GTEST_SKIP() << "setting up files of several users needs root";
    }
    using test::kNobody;
    using test::kUsers;
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool inPlace;
    };
    const Case cases[] = {
        {"own file in a folder that is not theirs", 0755, kNobody, test::kNoGroup, 0644, true},
        {"other's file in a sticky folder", 01777, 0, 0, 0666, true},
        {"other's file shared with their group", 0777, 0, kUsers, 0664, true},
        {"own file shared with their group", 0777, kNobody, kUsers, 0660, false},
    };
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string cache = dir.File("cache");
    fs::create_directory(cache);
    ASSERT_EQ(::chmod(cache.c_str(), 0777), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.File("data");
        fs::remove_all(folder);
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const std::string path = folder + "/data.txt";
        WriteBytes(path, "old content");
        ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        const ino_t inode = StatusOf(path).st_ino;

        EXPECT_EQ(test::RunAsUser(kNobody, test::kNoGroup, {kUsers},
                                  [&] {
                                      ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
                                      ReplaceFileAtomically(path, "new");
                                      return std::string("ok");
                                  }),
                  "ok");
        const struct stat status = StatusOf(path);
        EXPECT_EQ(ReadBytes(path), "new");
        EXPECT_EQ(status.st_uid, c.owner);
        EXPECT_EQ(status.st_gid, c.group);
        EXPECT_EQ(status.st_mode & 07777, c.mode);
        EXPECT_EQ(status.st_ino == inode, c.inPlace);
        EXPECT_EQ(FolderEntries(folder), std::set<std::string>{"data.txt"});
        if (fs::exists(cache + "/kanadex")) {
            EXPECT_TRUE(FolderEntries(cache + "/kanadex").empty());
        }
    }
}

std::string AclText(const std::string& path) {
    acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (acl == nullptr) {
        return "(no list)";
    }
    char* text = acl_to_any_text(acl, nullptr, ',', 0);
    std::string result = text != nullptr ? text : "(no text)";
    acl_free(text);
    acl_free(acl);
    return result;
}

std::string Attribute(const std::string& path, const char* name) {
    char value[256];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(size));
}

// A user's entry in the access control list lives beside the mode, whose group bits then are
// the list's mask; a new file that took only the mode would give the group write access and
// drop the user. Both the usual way and the in-place one (a hard link) keep the list and the
// extended attributes.
TEST(ReplaceFileTest, KeepsTheAccessControlListAndExtendedAttributes) {
    TempDir dir;
    const ScopedCacheHome cache(dir.File("cache"));
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "written in place" : "replaced");
        const std::string path = dir.File("data.txt");
        fs::remove(path);
        fs::remove(dir.File("other name.txt"));
        WriteBytes(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        if (::setxattr(path.c_str(), "user.origin", "phone", 5, 0) != 0) {
            GTEST_SKIP() << "the temporary folder's file system takes no extended attributes";
        }
        acl_t acl = acl_from_text("u::rw-,u:nobody:rw-,g::r--,m::rw-,o::---");
        ASSERT_NE(acl, nullptr);
        const int set = acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl);
        acl_free(acl);
        if (set != 0) {
            GTEST_SKIP() << "the temporary folder's file system takes no access control lists";
        }
        if (hardLinked) {
            fs::create_hard_link(path, dir.File("other name.txt"));
        }
        const std::string aclBefore = AclText(path);
        const mode_t modeBefore = PermissionBits(path);

        ReplaceFileAtomically(path, "new");

        EXPECT_EQ(ReadBytes(path), "new");
        EXPECT_EQ(AclText(path), aclBefore);
        EXPECT_NE(AclText(path).find("user:nobody:rw-"), std::string::npos) << AclText(path);
        EXPECT_EQ(PermissionBits(path), modeBefore);
        EXPECT_EQ(Attribute(path, "user.origin"), "phone");
    }
}

// Another program appended to the file after it was read: writing what was made of the read
// would drop the append, so nothing is written, in either way of writing.
TEST(ReplaceFileTest, LeavesAFileChangedSinceItWasReadAlone) {
    TempDir dir;
    const ScopedCacheHome cache(dir.File("cache"));
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "written in place" : "replaced");
        const std::string path = dir.File(hardLinked ? "linked.txt" : "data.txt");
        WriteBytes(path, "read\r\n");
        if (hardLinked) {
            fs::create_hard_link(path, dir.File("other name.txt"));
        }
        const FileStamp read = StampOf(path);
        std::ofstream(path, std::ios::app) << "appended\r\n";
        EXPECT_THROW(ReplaceFileAtomically(path, "read\r\nmine\r\n", read), FileChangedMeanwhile);
        EXPECT_EQ(ReadBytes(path), "read\r\nappended\r\n");
        ReplaceFileAtomically(path, "read\r\nappended\r\nmine\r\n", StampOf(path));
        EXPECT_EQ(ReadBytes(path), "read\r\nappended\r\nmine\r\n");
        fs::remove(dir.File("other name.txt"));
    }
    EXPECT_EQ(FolderEntries(dir.path()),
              (std::set<std::string>{"cache", "data.txt", "linked.txt"}));
}

// In a folder that others may write, the file checked for the in-place write may be swapped for
// a link or another file before it is opened; neither is written, nor is the file behind them.
TEST(ReplaceFileTest, InPlaceWriteLeavesAFileSwappedSinceTheCheckAlone) {
    TempDir dir;
    const ScopedCacheHome cache(dir.File("cache"));
    const std::string path = dir.File("data.txt");
    const std::string elsewhere = dir.File("elsewhere.txt");
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "swapped for a link" : "swapped for another file");
        WriteBytes(path, "checked");
        WriteBytes(elsewhere, "not to be written");
        const FileStamp checked = StampOf(path);
        fs::remove(path);
        if (link) {
            fs::create_symlink(elsewhere, path);
            EXPECT_THROW(WriteInPlace(path, "new", checked), std::system_error);
        } else {
            WriteBytes(path, "checked");  // the same content, but not the same file
            EXPECT_THROW(WriteInPlace(path, "new", checked), FileChangedMeanwhile);
            EXPECT_EQ(ReadBytes(path), "checked");
        }
        EXPECT_EQ(ReadBytes(elsewhere), "not to be written");
        fs::remove(path);
    }
}

// In a folder that everyone may write and only owners may delete from (as /tmp), a link that
// another user put there could aim a save at any file the user may write: it is refused, and the
// file it leads to is left alone, whether the kernel protects such links or not. The user's own
// link there, and one the folder's owner made, are followed as anywhere else.
TEST(ReplaceFileTest, ALinkAnotherUserPutInASharedFolderIsRefused) {
    if (!test::IsRoot()) {
        GTEST_SKIP() << "a link of another user needs root";
    }
    const struct {
        const char* name;
        uid_t linkOwner;
        uid_t folderOwner;
        bool refused;
    } kCases[] = {
        {"another user's link", test::kNobody, ::geteuid(), true},
        {"the user's own link", ::geteuid(), ::geteuid(), false},
        {"the folder owner's link", test::kNobody, test::kNobody, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string notes = dir.File("notes.txt");
        WriteBytes(notes, "private notes");
        const std::string shared = dir.File("shared");
        fs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, test::kNoGroup), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        const std::string link = shared + "/contacts.vcf";
        fs::create_symlink(notes, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, test::kNoGroup), 0);
        if (c.refused) {
            EXPECT_THROW(ReplaceFileAtomically(link, "exported"), ForeignLink);
            EXPECT_THROW(OpenRegularFile(link, O_RDONLY), ForeignLink);
            EXPECT_EQ(ReadBytes(notes), "private notes");
        } else {
            ReplaceFileAtomically(link, "saved through the link");
            EXPECT_EQ(ReadBytes(notes), "saved through the link");
        }
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

// A cache folder that another user owns, or that others may write, is where they could put a
// copy that a restore writes into the user's file: no copy in it is offered, and a save that
// needs a copy there is refused rather than made without one. A save that needs none goes on.
TEST(ReplaceFileTest, ACacheFolderThatOthersMayWriteIsNotUsed) {
    const struct {
        const char* name;
        uid_t owner;
        mode_t mode;
    } kCases[] = {
        {"another user's", test::kNobody, 0700},
        {"open to everyone", ::geteuid(), 0777},
        {"open to its group", ::geteuid(), 0770},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.owner != ::geteuid() && !test::IsRoot()) {
            continue;  // only root may give a folder away
        }
        TempDir dir;
        const ScopedCacheHome cache(dir.File("cache"));
        const std::string path = dir.File("data.txt");
        WriteBytes(path, "the user's content");
        const std::string copies = dir.File("cache/kanadex");
        { const BackupCopy planted(path, "their content", "something else"); }
        ASSERT_EQ(::chown(copies.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chmod(copies.c_str(), c.mode), 0);
        EXPECT_TRUE(LeftoverCopies(path).empty());

        fs::create_hard_link(path, dir.File("other name.txt"));
        try {
            ReplaceFileAtomically(path, "new");
            ADD_FAILURE() << "written in place without a copy";
        } catch (const CacheFolderUnusable& e) {
            EXPECT_TRUE(e.untrusted());
            EXPECT_EQ(e.folder(), copies);
        }
        EXPECT_EQ(ReadBytes(path), "the user's content");
        fs::remove(dir.File("other name.txt"));
        ReplaceFileAtomically(path, "new");
        EXPECT_EQ(ReadBytes(path), "new");
        EXPECT_EQ(FolderEntries(copies).size(), 1u);
    }
}

// Another instance may be writing the file in place behind its copy: until that process has
// ended, its copy is neither offered back nor removed, whatever the file holds meanwhile. Once
// it has ended, the next save takes the copy away, since it is no content of the file any more.
TEST(ReplaceFileTest, AnotherInstancesCopyIsLeftAloneWhileItRuns) {
    TempDir dir;
    const ScopedCacheHome cache(dir.File("cache"));
    const std::string path = dir.File("data.txt");
    WriteBytes(path, "old");
    int ready[2];
    int goOn[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(goOn), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        const BackupCopy copy(path, "old", "new");
        char byte = 0;
        const bool told = ::write(ready[1], &byte, 1) == 1;
        const bool waited = ::read(goOn[0], &byte, 1) >= 0;
        ::_exit(told && waited ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const std::string copies = dir.File("cache/kanadex");
    EXPECT_TRUE(LeftoverCopies(path).empty());
    RemoveNeedlessCopies(path);  // the file holds the copy's content, whole
    ReplaceFileAtomically(path, "this instance's save");
    EXPECT_EQ(FolderEntries(copies).size(), 1u);

    ASSERT_EQ(::write(goOn[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(LeftoverCopies(path).size(), 1u);
    ReplaceFileAtomically(path, "the next save");
    EXPECT_TRUE(FolderEntries(copies).empty());
    for (const int fd : {ready[0], ready[1], goOn[0], goOn[1]}) {
        ::close(fd);
    }
}

// A file system that refuses the rename, as for a file mounted onto its place, leaves the
// file to be written in place.
TEST(ReplaceFileTest, ARenameRefusedByTheFileSystemFallsBackToWritingInPlace) {
    if (!test::IsRoot()) {
        GTEST_SKIP() << "a bind mount needs root";
    }
    TempDir dir;
    const ScopedCacheHome cache(dir.File("cache"));
    const std::string path = dir.File("data.txt");
    WriteBytes(path, "old content");
    WriteBytes(dir.File("source.txt"), "old content");
    if (::mount(dir.File("source.txt").c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
    }
    ReplaceFileAtomically(path, "new");
    EXPECT_EQ(ReadBytes(path), "new");
    ::umount(path.c_str());
    EXPECT_EQ(ReadBytes(dir.File("source.txt")), "new");
    EXPECT_EQ(FolderEntries(dir.path()),
              (std::set<std::string>{"cache", "data.txt", "source.txt"}));
}

}  // namespace
}  // namespace kanadex
