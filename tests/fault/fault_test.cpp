#include "fault/new_lines.h"
#include "platform/backup_copy.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace kanadex {
namespace {

namespace fs = std::filesystem;
using test::FolderEntries;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

struct Fault {
    std::string call;
    int nth = 0;
    int after = -1;  // for write: the bytes that still go through, instead of nth
    int error = 0;   // 0 kills the saving process at that call
};

struct SaveRun {
    std::string output;
    bool killed = false;
};

// Runs the saving helper with the shim preloaded and the fault set for the files under folder.
// With append ("<file>:<text>"), the fault's call does not fail: another program appends the text
// to the file just before it.
SaveRun SaveWithFault(const std::string& folder, const std::string& cache, const Fault& fault,
                      const std::vector<std::string>& arguments, const std::string& append = {}) {
    int output[2];
    if (::pipe(output) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::setenv("LD_PRELOAD", KANADEX_FAULT_SHIM, 1);
        // A sanitized helper wants its runtime first; the shim before it does no harm.
        const char* asan = std::getenv("ASAN_OPTIONS");
        ::setenv("ASAN_OPTIONS",
                 (std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0").c_str(),
                 1);
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        ::setenv("KANADEX_FAULT_FOLDER", folder.c_str(), 1);
        ::setenv("KANADEX_FAULT_CALL", fault.call.c_str(), 1);
        ::setenv("KANADEX_FAULT_NTH", std::to_string(fault.nth).c_str(), 1);
        ::setenv("KANADEX_FAULT_AFTER", std::to_string(fault.after).c_str(), 1);
        ::setenv("KANADEX_FAULT_ERRNO", std::to_string(fault.error).c_str(), 1);
        if (!append.empty()) {
            ::setenv("KANADEX_FAULT_APPEND", append.c_str(), 1);
        }
        std::vector<char*> argv{const_cast<char*>(KANADEX_FAULT_SAVE)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(output[1]);
    SaveRun run;
    char block[4096];
    for (ssize_t got; (got = ::read(output[0], block, sizeof block)) > 0;) {
        run.output.append(block, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_TRUE(run.killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << run.output;
    return run;
}

std::string WithCrLf(const LineList& lines) {
    std::string bytes;
    for (const std::string_view line : lines) {
        bytes.append(line).append("\r\n");
    }
    return bytes;
}

class FaultTest : public testing::Test {
protected:
    // Names the content, so that a failure does not print 200 KB.
    std::string Holds(const std::string& path) {
        const std::string bytes = ReadBytes(path);
        return bytes == old_   ? "old"
               : bytes == new_ ? "new"
                               : std::to_string(bytes.size()) + " other bytes";
    }

    TempDir dir_;
    const std::string folder_ = dir_.File("data");
    const std::string cache_ = dir_.File("cache");
    const std::string file_ = folder_ + "/data.txt";
    const std::string old_ = WithCrLf(LineList(100, "0,old,line"));
    static constexpr int kNewLines = 5000;  // some 200 KB
    const std::string new_ = WithCrLf(test::NewLines(kNewLines));

    void SetUp() override {
        ASSERT_TRUE(fs::create_directory(folder_));
        ASSERT_TRUE(fs::create_directory(cache_));
        WriteBytes(file_, old_);
    }

    SaveRun SaveData(const Fault& fault) {
        return SaveWithFault(folder_, cache_, fault, {"data", file_, std::to_string(kNewLines)});
    }
};

TEST_F(FaultTest, DataFileSaveFailsWholeOrSucceedsWhole) {
    struct Case {
        const char* name;
        Fault fault;
        bool linked;  // a second hard link makes the save write the file in place
        std::string output;
        bool saved;
    };
    const std::string accessDenied = "ファイルへのアクセスが拒否されました\n";
    const std::string tooManyFiles = "オープンしたファイルが多すぎます\n";
    const Case cases[] = {
        {"disk full part-way", {"write", 0, 4096, ENOSPC}, false, "I/O エラー (28)\n", false},
        {"quota part-way", {"write", 0, 4096, EDQUOT}, false, "I/O エラー (122)\n", false},
        {"file too large part-way", {"write", 0, 65536, EFBIG}, false, "I/O エラー (27)\n", false},
        {"device error on write", {"write", 1, -1, EIO}, false, "I/O エラー (5)\n", false},
        {"flush of the file", {"fsync", 1, -1, EIO}, false, "I/O エラー (5)\n", false},
        {"close of the file", {"close", 2, -1, EIO}, false, "I/O エラー (5)\n", false},
        // A file system that refuses the rename gets the file written in place.
        {"rename across devices", {"rename", 1, -1, EXDEV}, false, "ok\n", true},
        {"rename of a busy file", {"rename", 1, -1, EBUSY}, false, "ok\n", true},
        {"open to check the file", {"open", 1, -1, EMFILE}, false, tooManyFiles, false},
        {"open of the temporary file", {"open", 3, -1, EMFILE}, false, tooManyFiles, false},
        {"permissions refused", {"fchmod", 1, -1, EPERM}, false, accessDenied, false},
        // After the rename the file holds the new content; the save has succeeded.
        {"flush of the folder", {"fsync", 2, -1, EIO}, false, "ok\n", true},
        {"open of the folder to flush it", {"open", 4, -1, EMFILE}, false, "ok\n", true},
        // Temporary files of ended processes are looked for on the way, when it can be done.
        {"open of the folder to list it", {"open", 2, -1, EMFILE}, false, "ok\n", true},
        {"in place: device error on write", {"write", 1, -1, EIO}, true, "I/O エラー (5)\n", false},
        {"in place: flush", {"fsync", 1, -1, EIO}, true, "I/O エラー (5)\n", false},
        {"in place: open", {"open", 1, -1, EMFILE}, true, tooManyFiles, false},
        {"in place: saved", {"write", 0, -1, 0}, true, "ok\n", true},
    };
    const std::string link = folder_ + "/link.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(file_, old_);
        fs::remove(link);
        if (c.linked) {
            fs::create_hard_link(file_, link);
        }
        EXPECT_EQ(SaveData(c.fault).output, c.output);
        EXPECT_EQ(Holds(file_), c.saved ? "new" : "old");
        const std::set<std::string> left = c.linked ? std::set<std::string>{"data.txt", "link.txt"}
                                                    : std::set<std::string>{"data.txt"};
        EXPECT_EQ(FolderEntries(folder_), left);
        if (c.linked) {
            EXPECT_EQ(fs::hard_link_count(file_), 2u);
            const std::set<std::string> copies = fs::exists(cache_ + "/kanadex")
                                                     ? FolderEntries(cache_ + "/kanadex")
                                                     : std::set<std::string>{};
            EXPECT_TRUE(copies.empty()) << *copies.begin();
        }
    }
}

// When even putting the old content back fails, the copy in the cache folder is what is left,
// and the message says so.
TEST_F(FaultTest, InPlaceWriteThatCannotBeUndoneKeepsTheCopy) {
    fs::create_hard_link(file_, folder_ + "/link.txt");
    const std::string output = SaveData({"write", 0, 4096, ENOSPC}).output;
    const std::set<std::string> copies = FolderEntries(cache_ + "/kanadex");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies.begin()->starts_with("data.txt."));
    EXPECT_EQ(Holds(cache_ + "/kanadex/" + *copies.begin()), "old");
    // The message says where the old content is.
    EXPECT_EQ(
        output,
        "I/O エラー (28)。データファイルが壊れている可能性があります。書き込み前の内容の控えを " +
            cache_ + "/kanadex/" + *copies.begin() + " に残しました\n");
}

// A write that tore a file other than the data file, an export, and could not put the old
// content back says so and where the copy is; the next whole write of the file takes the copy
// away, as it does any copy of an earlier write.
TEST_F(FaultTest, TornExportSaysSoAndItsCopyGoesOnceItIsWholeAgain) {
    const std::string out = folder_ + "/out.vcf";
    WriteBytes(out, old_);
    fs::create_hard_link(out, folder_ + "/out-link.vcf");
    const std::string output =
        SaveWithFault(folder_, cache_, {"write", 0, 4096, ENOSPC},
                      {"bytes", out, std::to_string(kNewLines)})
            .output;
    const std::set<std::string> copies = FolderEntries(cache_ + "/kanadex");
    ASSERT_EQ(copies.size(), 1u) << output;
    EXPECT_EQ(output, out + ": I/O エラー (28)。このファイルが壊れている可能性があります。" +
                          "書き込み前の内容の控えを " + cache_ + "/kanadex/" + *copies.begin() +
                          " に残しました\n");
    EXPECT_EQ(SaveWithFault(folder_, cache_, {}, {"bytes", out, "10"}).output, "ok\n");
    EXPECT_EQ(ReadBytes(out), WithCrLf(test::NewLines(10)));
    EXPECT_TRUE(FolderEntries(cache_ + "/kanadex").empty());
}

// The copy of a save killed half-way is offered back only until a save succeeds after it: the
// file then holds neither content of the copy's write, and putting the copy back would take the
// later save away.
TEST_F(FaultTest, ACopyOfATornSaveGoesWithTheNextSave) {
    ::setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
    fs::create_hard_link(file_, folder_ + "/link.txt");
    EXPECT_TRUE(SaveData({"write", 0, 4096, 0}).killed);
    ASSERT_EQ(LeftoverCopies(file_).size(), 1u);
    EXPECT_EQ(SaveWithFault(folder_, cache_, {}, {"data", file_, "10"}).output, "ok\n");
    EXPECT_EQ(ReadBytes(file_), WithCrLf(test::NewLines(10)));
    EXPECT_TRUE(LeftoverCopies(file_).empty());
    EXPECT_TRUE(FolderEntries(cache_ + "/kanadex").empty());
    ::unsetenv("XDG_CACHE_HOME");
}

// A UTF-8 data file that another program writes between the conversion's read and its write
// keeps that write: nothing is converted, and the original's copy beside it goes again.
TEST_F(FaultTest, ConversionToShiftJisKeepsAWriteMadeMeanwhile) {
    const std::string utf8 = "0,見出し\nあ,名前\n";
    WriteBytes(file_, utf8);
    const std::string output =
        SaveWithFault(folder_, cache_, {"rename", 1, -1, 0}, {"utf8", file_}, file_ + ":い,追記\n")
            .output;
    EXPECT_EQ(output,
              "ほかのプログラムがデータファイルに書き込んでいます。"
              "書き込みが終わってからやり直してください\n");
    EXPECT_EQ(ReadBytes(file_), utf8 + "い,追記\n");
    EXPECT_EQ(FolderEntries(folder_), (std::set<std::string>{"data.txt"}));
}

// A process killed while it writes leaves its temporary file; it holds what the file's mode lets
// read, and the next save on the same machine removes it.
TEST_F(FaultTest, KilledSaveLeavesAPrivateTemporaryFileThatTheNextSaveRemoves) {
    const mode_t oldUmask = ::umask(022);
    ASSERT_EQ(::chmod(file_.c_str(), 0600), 0);
    EXPECT_TRUE(SaveData({"write", 1, -1, 0}).killed);
    ::umask(oldUmask);
    EXPECT_EQ(Holds(file_), "old");
    const std::set<std::string> entries = FolderEntries(folder_);
    ASSERT_EQ(entries.size(), 2u);
    for (const std::string& name : entries) {
        struct stat status {};
        ASSERT_EQ(::stat((folder_ + "/" + name).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u) << name;
    }
    // The same process id on another machine sharing the folder (or in another container) may
    // be a live save: its file stays. The machine's sixteen digits follow ".kanadex-".
    std::string killed = *entries.begin() == "data.txt" ? *entries.rbegin() : *entries.begin();
    ASSERT_TRUE(killed.starts_with(".kanadex-")) << killed;
    std::string foreign = killed;
    foreign.replace(
        9, 16,
        killed.substr(9, 16) == "0123456789abcdef" ? "fedcba9876543210" : "0123456789abcdef");
    WriteBytes(folder_ + "/" + foreign, "another machine's save");
    EXPECT_EQ(SaveData({}).output, "ok\n");
    EXPECT_EQ(Holds(file_), "new");
    EXPECT_EQ(FolderEntries(folder_), (std::set<std::string>{"data.txt", foreign}));
}

TEST_F(FaultTest, SettingsWriteFailsWholeOrSucceedsWhole) {
    struct Case {
        const char* name;
        Fault fault;
        bool saved;
    };
    const Case cases[] = {
        // A settings file that cannot be read whole is never written: it would lose the rest.
        {"open to read", {"open", 1, -1, EMFILE}, false},
        {"read part-way", {"read", 1, -1, EIO}, false},
        {"disk full part-way", {"write", 0, 10, ENOSPC}, false},
        {"flush of the file", {"fsync", 1, -1, EIO}, false},
        {"rename across devices", {"rename", 1, -1, EXDEV}, true},
        {"permissions refused", {"fchmod", 1, -1, EPERM}, false},
        {"flush of the folder", {"fsync", 2, -1, EIO}, true},
        {"no fault", {}, true},
    };
    const std::string ini = folder_ + "/kanadex.INI";
    const std::string old = "; kept\r\n[Pos]\r\nLeft=1\r\n[Other]\r\nKey=value\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(ini, old);
        const std::string output = SaveWithFault(folder_, cache_, c.fault, {"ini", ini}).output;
        EXPECT_EQ(output, c.saved ? "ok\n" : ini + " に書き込めません\n");
        const std::string after = ReadBytes(ini);
        if (c.saved) {
            EXPECT_TRUE(after.starts_with("; kept\r\n[Pos]\r\nLeft=7\r\nTop=0\r\n")) << after;
            EXPECT_NE(after.find("[Other]\r\nKey=value\r\n"), std::string::npos) << after;
            EXPECT_NE(after.find("Path=vi\r\n"), std::string::npos) << after;
        } else {
            EXPECT_EQ(after, old);
        }
        EXPECT_EQ(FolderEntries(folder_), (std::set<std::string>{"data.txt", "kanadex.INI"}));
    }
}

// A process killed at any point of an in-place save, in the data file or in the copy of its old
// content: every copy under its name is whole, and a leftover copy is judged by the file. A torn
// file is told apart from a whole one and can be put back from its copy; the copies that a whole
// file does not need go at the next look, and so do the pieces of copies never finished.
TEST_F(FaultTest, KilledInPlaceSavesLeaveWholeCopiesThatTellATornFile) {
    struct Case {
        const char* name;
        bool inCache;  // the fault hits the copy's folder instead of the data file's
        Fault fault;
        const char* holds;
    };
    const Case cases[] = {
        {"before the first byte", false, {"write", 0, 0, 0}, "old"},
        {"after 4 KB", false, {"write", 0, 4096, 0}, "torn"},
        {"after 150 KB", false, {"write", 0, 150000, 0}, "torn"},
        {"at the flush of the file", false, {"fsync", 1, -1, 0}, "new"},
        {"while the copy is written", true, {"write", 0, 1000, 0}, "old"},
        {"at the flush of the copy", true, {"fsync", 1, -1, 0}, "old"},
        {"before the copy is named", true, {"rename", 1, -1, 0}, "old"},
        {"at the flush of the copy's folder", true, {"fsync", 2, -1, 0}, "old"},
        {"while the copy is removed", true, {"unlink", 1, -1, 0}, "new"},
    };
    ::setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
    const std::string copies = cache_ + "/kanadex";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(copies);
        fs::remove(folder_ + "/link.txt");
        WriteBytes(file_, old_);
        fs::create_hard_link(file_, folder_ + "/link.txt");
        fs::create_directory(copies);
        const SaveRun run = SaveWithFault(c.inCache ? copies : folder_, cache_, c.fault,
                                          {"data", file_, std::to_string(kNewLines)});
        EXPECT_TRUE(run.killed) << run.output;
        const std::string holds = Holds(file_);
        EXPECT_EQ(holds == "old" || holds == "new" ? holds : "torn", c.holds);
        for (const std::string& name : FolderEntries(copies)) {
            if (!name.starts_with(".part-")) {
                EXPECT_EQ(Holds(copies + "/" + name), "old") << name;
            }
        }

        const std::vector<LeftoverCopy> leftovers = LeftoverCopies(file_);
        RemoveNeedlessCopies(file_);
        if (std::string(c.holds) == "torn") {
            ASSERT_EQ(leftovers.size(), 1u);
            EXPECT_FALSE(leftovers[0].fileIsWhole);
            EXPECT_EQ(FolderEntries(copies).size(), 1u);
            RestoreFromCopy(file_, leftovers[0].path);
            EXPECT_EQ(Holds(file_), "old");
            EXPECT_EQ(Holds(folder_ + "/link.txt"), "old");
        } else {
            for (const LeftoverCopy& leftover : leftovers) {
                EXPECT_TRUE(leftover.fileIsWhole) << leftover.path;
            }
        }
        EXPECT_TRUE(FolderEntries(copies).empty()) << *FolderEntries(copies).begin();
    }
    ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace kanadex
