#include "records/data_file.h"

#include "platform/line_reader.h"
#include "support/as_user.h"
#include "support/limits.h"
#include "support/slow_writer.h"
#include "support/temp_dir.h"
#include "support/tricky_lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kanadex {
namespace {

namespace fs = std::filesystem;
using test::FolderEntries;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Shift-JIS: あ, い, the full-width digit １, 表ソ whose second bytes are 0x5C, and ＣＳ whose
// second bytes are "b" and "r".
const std::string kA = "\x82\xA0";
const std::string kI = "\x82\xA2";
const std::string kFullWidthOne = "\x82\x50";
const std::string kHyoSo = "\x95\x5C\x83\x5C";
const std::string kLetterSeconds = "\x82\x62\x82\x72";
const std::string kBom = "\xEF\xBB\xBF";
const std::string kCtrlZ = "\x1A";

std::string WithCrLf(const LineList& lines) {
    std::string bytes;
    for (const std::string_view line : lines) {
        bytes.append(line).append("\r\n");
    }
    return bytes;
}

struct Failure {
    std::string message;
    int error = 0;
};

Failure FailureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const EInOutError& e) {
        return {e.what(), e.errorCode()};
    }
    return {"(no error)", 0};
}

class DataFileTest : public testing::Test {
protected:
    TempDir dir_;
    const std::string path_ = dir_.File("data.txt");
};

TEST_F(DataFileTest, LoadsEveryLineAndSavesEachWithCrLf) {
    struct Case {
        const char* name;
        std::string bytes;
        LineList lines;
        std::string saved;
    };
    const Case cases[] = {
        {"empty file", "", {}, ""},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
        {"no final line end", "a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
        {"lone CR", "a\rb\r", {"a", "b"}, "a\r\nb\r\n"},
        {"LF alone is a byte", "a\nb\n", {"a\nb\n"}, "a\nb\n\r\n"},
        {"Ctrl-Z ends the file", "a\r\nb" + kCtrlZ + "c\r\n", {"a", "b"}, "a\r\nb\r\n"},
        {"empty lines", "\r\n\r\na\r\n\r\n", {"", "", "a", ""}, "\r\n\r\na\r\n\r\n"},
        {"byte order mark", kBom + "0,x", {kBom + "0,x"}, kBom + "0,x\r\n"},
        {"lines of no key",
         " " + kA + ",x\r" + kFullWidthOne + ",y",
         {" " + kA + ",x", kFullWidthOne + ",y"},
         " " + kA + ",x\r\n" + kFullWidthOne + ",y\r\n"},
        {"Shift-JIS second bytes",
         kHyoSo + "," + kLetterSeconds + "\r\n",
         {kHyoSo + "," + kLetterSeconds},
         kHyoSo + "," + kLetterSeconds + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path_, c.bytes);
        LineList lines{"left from before"};
        LoadAllLines(path_, lines);
        EXPECT_EQ(lines, c.lines);
        SaveAllLines(path_, lines);
        EXPECT_EQ(ReadBytes(path_), c.saved);
    }
}

TEST_F(DataFileTest, LoadKeyLinesComparesFieldOneWholeAndByteForByte) {
    WriteBytes(path_, WithCrLf({
                          "0,kana,Tel,Fax,Mail,Mobile,Memo",
                          kA + ",A,1,2,3,4,m",
                          kI + ",B",
                          kA + ",C,,,,,a<BR>b",
                          "10,ten",
                          "1,one",
                          " " + kA + ",blank",
                          kFullWidthOne + ",full-width",
                          "",
                          ",no key",
                          kA,
                          "0,group 1",
                          kA + kI + ",two letters",
                          "A,capital",
                      }));
    struct Case {
        std::string key;
        LineList lines;
    };
    const Case cases[] = {
        {"0", {"0,kana,Tel,Fax,Mail,Mobile,Memo", "0,group 1"}},
        {kA, {kA + ",A,1,2,3,4,m", kA + ",C,,,,,a<BR>b", kA}},
        {"1", {"1,one"}},
        {"10", {"10,ten"}},
        {"", {"", ",no key"}},
        {" " + kA, {" " + kA + ",blank"}},
        {kFullWidthOne, {kFullWidthOne + ",full-width"}},
        {kA + kI, {kA + kI + ",two letters"}},
        {"a", {}},
        {"2", {}},
        {kA + ",A", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key \"" + c.key + "\"");
        LineList lines{"left from before"};
        LoadKeyLines(path_, c.key, lines);
        EXPECT_EQ(lines, c.lines);
        // Read in one pass beside the header's key, or beside itself.
        for (const Case& other : {cases[0], c}) {
            SCOPED_TRACE("beside \"" + other.key + "\"");
            LineList both{"left from before"};
            LineList otherLines{"left from before"};
            LoadKeyLines(path_, c.key, both, other.key, otherLines);
            EXPECT_EQ(both, c.lines);
            EXPECT_EQ(otherLines, other.lines);
        }
    }
}

TEST_F(DataFileTest, EmptyFileLoadsNoLinesEvenForTheEmptyKey) {
    WriteBytes(path_, "");
    LineList lines{"left from before"};
    LoadKeyLines(path_, "", lines);
    EXPECT_TRUE(lines.empty());
}

// Lines run over the boundaries of the reader's 1 MiB blocks.
TEST_F(DataFileTest, LoadsAFileOfSeveralBlocksWhole) {
    LineList all;
    LineList keyed;
    for (std::size_t i = 0, size = 0; size < 3 * (std::size_t{1} << 20); ++i) {
        const std::string& key = i % 3 == 0 ? kA : kI;
        all.push_back(key + ",name " + std::to_string(i) + ",03-1234-5678,,," + kHyoSo + "," +
                      std::string(i % 97, 'm'));
        if (&key == &kA) {
            keyed.push_back(all.back());
        }
        size += all.back().size() + 2;
    }
    WriteBytes(path_, WithCrLf(all));
    LineList lines;
    LoadKeyLines(path_, kA, lines);
    EXPECT_EQ(lines, keyed);
    LoadAllLines(path_, lines);
    EXPECT_EQ(lines, all);
}

// The save writes in blocks of 1 MiB: lines and their CR LF cross the blocks' ends, and one line
// is longer than a block. The file holds every byte, also when a save makes it shorter, and also
// when it is written in place because it has a second hard link.
TEST_F(DataFileTest, SavesAFileOfSeveralBlocksWhole) {
    LineList all;
    for (std::size_t i = 0, size = 0; size < 3 * (std::size_t{1} << 20); ++i) {
        all.push_back(kA + ",name " + std::to_string(i) + "," + std::string(i % 1021, 'm'));
        size += all.back().size() + 2;
        if (i == 700) {
            all.push_back(std::string((std::size_t{5} << 19) + 1, 'L'));
        }
    }
    const LineList few = {kA + ",short"};
    const std::string link = dir_.File("link.csv");
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "in place" : "through a new file");
        if (linked) {
            ASSERT_EQ(::link(path_.c_str(), link.c_str()), 0);
        }
        SaveAllLines(path_, all);
        EXPECT_EQ(ReadBytes(path_), WithCrLf(all));
        SaveAllLines(path_, few);
        EXPECT_EQ(ReadBytes(path_), WithCrLf(few));
    }
    EXPECT_EQ(ReadBytes(link), WithCrLf(few));
}

// A file of many short lines, a few of them of key kA, each ended by CR LF or, one in
// loneCrOneIn of them (never for 0), by a CR alone; with a line longer than the largest chunk if
// long_ is set; and after the last line maybe no line end and maybe a Ctrl-Z and bytes that are
// not read.
std::string RandomFile(std::mt19937& random, std::size_t size, std::size_t loneCrOneIn,
                       bool long_) {
    const std::string crLfEnds[] = {"\r\n", "\n\r\n"};
    const std::string loneCrEnds[] = {"\r", "\r\r\n"};
    const auto below = [&random](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    std::string bytes;
    while (bytes.size() < size) {
        bytes += below(4) == 0 ? kA + "," : "x,";
        bytes += std::string(below(40), static_cast<char>('a' + below(26))) + kHyoSo;
        if (long_ && below(2000) == 0) {
            bytes += std::string((std::size_t{3} << 19) + below(100), 'L');
        }
        bytes += loneCrOneIn != 0 && below(loneCrOneIn) == 0 ? loneCrEnds[below(2)]
                                                             : crLfEnds[below(2)];
    }
    switch (below(3)) {
        case 0:
            bytes += "last";
            break;
        case 1:
            bytes += "last" + kCtrlZ + "gone\r\n";
            break;
    }
    return bytes;
}

// Wherever line ends fall against the reads and the list's chunks (a CR LF split between two
// reads, a CR alone among lines that end in CR LF, a line longer than a chunk, the last line
// without an end or before a Ctrl-Z), a change notes the lines of its key among the lines read,
// and the file written holds them, each with CR LF.
TEST_F(DataFileTest, AChangeWritesEveryLineReadAndFindsItsKeysLines) {
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const std::size_t size = round < 20 ? std::size_t{300} << 10 : std::size_t{3} << 20;
        const std::size_t loneCrOneIn[] = {0, 1000, 3};
        const std::string bytes = RandomFile(random, size, loneCrOneIn[round % 3], round % 10 == 9);
        WriteBytes(path_, bytes);
        LineList expected;
        std::vector<std::size_t> ofKey;
        LineReader reader(path_);
        reader.ForEachLine([&](std::string_view line) {
            if (line.starts_with(kA + ",")) {
                ofKey.push_back(expected.size());
            }
            expected.push_back(line);
        });
        LineList lines{"left from before"};
        LoadAllLines(path_, lines);
        ASSERT_EQ(lines, expected);
        KeyedLines keyed{kA, {}};
        FileStamp written;
        ASSERT_TRUE(ChangeAllLines(
            path_, lines, [](LineList&) { return true; }, written, keyed));
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(keyed.indices, ofKey);
        EXPECT_EQ(ReadBytes(path_), WithCrLf(expected));
    }
}

TEST_F(DataFileTest, ReportsTheCauseOfAFailureByTheMessageTable) {
    enum class Operation { kLoad, kSave };
    struct Case {
        const char* name;
        std::string path;
        Operation operation;
        std::string message;
        int error;
    };
    const std::string tooLong = dir_.File(std::string(300, 'x'));
    const Case cases[] = {
        {"missing file", path_, Operation::kLoad, "ファイルが見つかりません", ENOENT},
        {"missing folder", dir_.File("missing/data.txt"), Operation::kLoad, "不正なファイル名です",
         ENOENT},
        {"missing folder", dir_.File("missing/data.txt"), Operation::kSave, "不正なファイル名です",
         ENOENT},
        {"file used as a folder", dir_.File("plain.txt/data.txt"), Operation::kLoad,
         "不正なファイル名です", ENOTDIR},
        {"file used as a folder", dir_.File("plain.txt/data.txt"), Operation::kSave,
         "不正なファイル名です", ENOTDIR},
        {"folder in place of the file", dir_.File("folder"), Operation::kLoad,
         dir_.File("folder") + " はファイルではなくフォルダです", EISDIR},
        {"folder in place of the file", dir_.File("folder"), Operation::kSave,
         dir_.File("folder") + " はファイルではなくフォルダです", EISDIR},
        {"read-only file", dir_.File("read-only.txt"), Operation::kSave,
         "ファイルへのアクセスが拒否されました", EACCES},
        {"name too long", tooLong, Operation::kLoad, "I/O エラー (36)", ENAMETOOLONG},
        {"name too long", tooLong, Operation::kSave, "I/O エラー (36)", ENAMETOOLONG},
        {"link loop", dir_.File("loop-a"), Operation::kLoad, "I/O エラー (40)", ELOOP},
        {"link loop", dir_.File("loop-a"), Operation::kSave, "I/O エラー (40)", ELOOP},
        {"empty name", "", Operation::kLoad, "I/O エラー (2)", ENOENT},
        {"empty name", "", Operation::kSave, "I/O エラー (2)", ENOENT},
    };
    WriteBytes(dir_.File("plain.txt"), "plain\r\n");
    WriteBytes(dir_.File("read-only.txt"), "kept\r\n");
    ASSERT_EQ(::chmod(dir_.File("read-only.txt").c_str(), 0444), 0);
    fs::create_directory(dir_.File("folder"));
    fs::create_symlink("loop-b", dir_.File("loop-a"));
    fs::create_symlink("loop-a", dir_.File("loop-b"));
    const std::set<std::string> before = FolderEntries(dir_.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.operation == Operation::kLoad ? ", load" : ", save"));
        LineList lines{"left from before"};
        const Failure failure = FailureOf([&] {
            if (c.operation == Operation::kLoad) {
                LoadKeyLines(c.path, "0", lines);
            } else {
                SaveAllLines(c.path, lines);
            }
        });
        EXPECT_EQ(failure.message, c.message);
        EXPECT_EQ(failure.error, c.error);
        EXPECT_EQ(lines,
                  c.operation == Operation::kLoad ? LineList{} : LineList{"left from before"});
        EXPECT_EQ(FolderEntries(dir_.path()), before);
    }
    EXPECT_EQ(ReadBytes(dir_.File("read-only.txt")), "kept\r\n");
    LineList lines;
    LoadAllLines(dir_.File("read-only.txt"), lines);
    EXPECT_EQ(lines, LineList{"kept"});
}

TEST_F(DataFileTest, TooManyOpenFilesFailsLoadAndSave) {
    WriteBytes(path_, "0,x\r\n");
    // The lowest free descriptor is the next one open() would give; below it all are in use.
    const int lowestFree = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    Failure load;
    Failure save;
    {
        const test::ScopedLimit limit(RLIMIT_NOFILE, static_cast<rlim_t>(lowestFree));
        LineList lines;
        load = FailureOf([&] { LoadAllLines(path_, lines); });
        save = FailureOf([&] { SaveAllLines(path_, {"new"}); });
    }
    for (const Failure& failure : {load, save}) {
        EXPECT_EQ(failure.message, "オープンしたファイルが多すぎます");
        EXPECT_EQ(failure.error, EMFILE);
    }
    EXPECT_EQ(ReadBytes(path_), "0,x\r\n");
}

TEST_F(DataFileTest, FailedSaveLeavesTheOldFileWhole) {
    const std::string old = kA + ",old\r\n";
    WriteBytes(path_, old);
    const LineList lines(1000, kA + ",a new line longer than the old file");
    Failure failure;
    {
        const test::ScopedFileSizeLimit limit(4096);
        failure = FailureOf([&] { SaveAllLines(path_, lines); });
    }
    EXPECT_EQ(failure.message, "I/O エラー (27)");
    EXPECT_EQ(failure.error, EFBIG);
    EXPECT_EQ(ReadBytes(path_), old);
    EXPECT_EQ(FolderEntries(dir_.path()), std::set<std::string>{"data.txt"});
}

// A FIFO would block the open until another program opens its other end, a device such as the
// null device would be replaced by a plain file, an endless one would fill the memory.
TEST_F(DataFileTest, FifoAndDevicesAreRefusedWithoutWaitingAndKept) {
    struct Case {
        const char* name;
        mode_t type;
        dev_t device;
        const char* system;  // linked to where no node may be made
    };
    const Case cases[] = {
        {"FIFO", S_IFIFO, 0, nullptr},
        {"null device", S_IFCHR, makedev(1, 3), "/dev/null"},
        {"endless device", S_IFCHR, makedev(1, 5), "/dev/zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string node = dir_.File(c.name);
        if (::mknod(node.c_str(), c.type | 0666, c.device) != 0) {
            ASSERT_EQ(errno, EPERM);
            ASSERT_NE(c.system, nullptr);
            fs::create_symlink(c.system, node);
        }
        for (const bool save : {false, true}) {
            LineList lines{"left from before"};
            const Failure failure = FailureOf([&] {
                if (save) {
                    SaveAllLines(node, lines);
                } else {
                    LoadAllLines(node, lines);
                }
            });
            EXPECT_EQ(failure.message, node + " は通常のファイルではありません");
            EXPECT_EQ(lines, save ? LineList{"left from before"} : LineList{});
        }
        struct stat status {};
        ASSERT_EQ(::stat(node.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & S_IFMT, c.type);
    }
    EXPECT_EQ(FolderEntries(dir_.path()),
              (std::set<std::string>{"FIFO", "null device", "endless device"}));
}

TEST_F(DataFileTest, SaveCreatesAMissingFileAndWritesThroughALink) {
    SaveAllLines(path_, {kA + ",new"});
    EXPECT_EQ(ReadBytes(path_), kA + ",new\r\n");

    fs::create_directory(dir_.File("real"));
    const std::string target = dir_.File("real/data.txt");
    WriteBytes(target, "old\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    fs::create_symlink(target, dir_.File("link.txt"));
    SaveAllLines(dir_.File("link.txt"), {"1,new", "2,lines"});
    EXPECT_TRUE(fs::is_symlink(dir_.File("link.txt")));
    EXPECT_EQ(ReadBytes(target), "1,new\r\n2,lines\r\n");
    EXPECT_EQ(fs::status(target).permissions(), static_cast<fs::perms>(0640));
}

// A load or a change while another program is half-way through writing the file would take its
// first half for the whole; the change would then put the half back under the file's name.
TEST_F(DataFileTest, AFileBeingWrittenByAnotherProgramIsNeitherLoadedNorChanged) {
    WriteBytes(path_, "0,old\r\n");
    const std::string message =
        "ほかのプログラムがデータファイルに書き込んでいます。書き込みが終わってからやり直してくださ"
        "い";
    {
        test::SlowWriter writer(path_, "1,first half\r\n", "1,second half\r\n");
        LineList lines{"left from before"};
        const Failure load = FailureOf([&] { LoadAllLines(path_, lines); });
        const Failure change = FailureOf([&] {
            ChangeAllLines(path_, lines, [](LineList& read) {
                read.push_back("1,added");
                return true;
            });
        });
        ASSERT_TRUE(writer.Finish());
        for (const Failure& failure : {load, change}) {
            EXPECT_EQ(failure.message, message);
            EXPECT_EQ(failure.error, EBUSY);
        }
    }
    EXPECT_EQ(ReadBytes(path_), "1,first half\r\n1,second half\r\n");
    LineList lines;
    LoadKeyLines(path_, "1", lines);
    EXPECT_EQ(lines, (LineList{"1,first half", "1,second half"}));
}

// Where the file system grants no lease, a write during the read shows in the file's stamp.
TEST_F(DataFileTest, AWriteDuringTheReadIsNoticedByTheStamp) {
    WriteBytes(path_, "a\r\n");
    LineReader reader(path_);
    reader.ForEachLine([](std::string_view) {});
    EXPECT_FALSE(reader.ChangedSinceOpened());
    std::ofstream(path_, std::ios::app) << "b\r\n";
    EXPECT_TRUE(reader.ChangedSinceOpened());
}

// Lines that another program appends between the read and the write are kept: the change is made
// again on the file as it now is. A change that finds its line gone writes nothing.
TEST_F(DataFileTest, AChangeIsMadeAgainOnLinesWrittenBetweenTheReadAndTheWrite) {
    WriteBytes(path_, "a,1\r\nb,2\r\n");
    int calls = 0;
    LineList lines;
    const bool written = ChangeAllLines(path_, lines, [&](LineList& read) {
        if (++calls == 1) {
            std::ofstream(path_, std::ios::app) << "c,appended\r\n";
        }
        read.insert(read.begin() + 1, "a,mine");
        return true;
    });
    EXPECT_TRUE(written);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ReadBytes(path_), "a,1\r\na,mine\r\nb,2\r\nc,appended\r\n");
    EXPECT_EQ(lines, (LineList{"a,1", "a,mine", "b,2", "c,appended"}));

    calls = 0;
    const bool declined = !ChangeAllLines(path_, lines, [&](LineList& read) {
        if (++calls == 1) {
            WriteBytes(path_, "a,1\r\n");
        }
        const auto mine = std::find(read.begin(), read.end(), "a,mine");
        if (mine == read.end()) {
            return false;
        }
        read.erase(mine);
        return true;
    });
    EXPECT_TRUE(declined);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ReadBytes(path_), "a,1\r\n");
}

// After a change the file is known to hold the lines written, by the stamp the save tells, so a
// page can be taken from them: a read of the file gives them back, whatever form the file had
// before, and the lines of a key noted during the read are those LoadKeyLines keeps. A change
// declined tells no stamp.
TEST_F(DataFileTest, AChangeTellsTheStampOfTheFileThatHoldsItsLines) {
    LineList tricky;
    for (const std::string& line : test::TrickyLines()) {
        tricky.push_back(line);
    }
    const std::string forms[] = {
        WithCrLf({"0,kana", kA + ",A,1", kI + ",B", kA + ",C"}),
        "0,kana\r" + kA + ",A\nstill A\r\n\r\n" + kA + ",C\r" + kCtrlZ + kA + ",gone\r\n",
        "0,x\r\n" + kA + ",A\r\n,no key\r\n" + kA,
        "",
        WithCrLf(tricky),
    };
    const std::string keys[] = {"0", kA, kI, "", kA + ",A", "1", "\x82\xb3"};
    for (const std::string& form : forms) {
        for (const std::string& key : keys) {
            SCOPED_TRACE(form + " key \"" + key + "\"");
            WriteBytes(path_, form);
            LineList lines;
            FileStamp written;
            KeyedLines keyed{key, {7}};
            const auto change = [&](LineList& read) {
                LineList ofKey;
                LoadKeyLines(path_, key, ofKey);
                LineList atIndices;
                for (const std::size_t index : keyed.indices) {
                    atIndices.push_back(read[index]);
                }
                EXPECT_EQ(atIndices, ofKey);
                read.insert(read.begin() + static_cast<std::ptrdiff_t>(read.size() / 2),
                            kA + ",added");
                return true;
            };
            ASSERT_TRUE(ChangeAllLines(path_, lines, change, written, keyed));
            EXPECT_TRUE(written.exists);
            EXPECT_EQ(written, StampOf(path_));
            LineList read;
            LoadAllLines(path_, read);
            EXPECT_EQ(read, lines);
        }
    }

    LineList lines;
    FileStamp written = StampOf(path_);
    KeyedLines keyed;
    EXPECT_FALSE(ChangeAllLines(
        path_, lines, [](LineList&) { return false; }, written, keyed));
    EXPECT_FALSE(written.exists);
}

// A file with a second hard link is written in place behind a copy in the cache folder. A cache
// folder that cannot be used, or that others could have put a copy in, is named, with the cause,
// instead of blaming the data file's name.
TEST_F(DataFileTest, AnUnusableCacheFolderIsNamedInTheMessage) {
    const std::string plain = dir_.File("plain file");
    const std::string open = dir_.File("open");
    const struct {
        const char* name;
        std::string cache;
        std::string message;
        int error;
    } kCases[] = {
        {"a file in the folder's place", plain,
         "書き込み前の内容の控えを置くフォルダ " + plain +
             "/kanadex を使えないため、保存できません: 不正なファイル名です",
         ENOTDIR},
        {"a folder open to others", open,
         "書き込み前の内容の控えを置くフォルダ " + open +
             "/kanadex を使えないため、保存できません: "
             "ほかのユーザーのフォルダか、ほかのユーザーも書き込めるフォルダです",
         EPERM},
    };
    WriteBytes(path_, "0,old\r\n");
    fs::create_hard_link(path_, dir_.File("other name.txt"));
    WriteBytes(plain, "");
    fs::create_directories(open + "/kanadex");
    ASSERT_EQ(::chmod((open + "/kanadex").c_str(), 0777), 0);
    const char* old = std::getenv("XDG_CACHE_HOME");
    const std::string kept = old != nullptr ? old : "";
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ::setenv("XDG_CACHE_HOME", c.cache.c_str(), 1);
        const Failure failure = FailureOf([&] { SaveAllLines(path_, {"0,new"}); });
        EXPECT_EQ(failure.message, c.message);
        EXPECT_EQ(failure.error, c.error);
        EXPECT_EQ(ReadBytes(path_), "0,old\r\n");
    }
    if (old != nullptr) {
        ::setenv("XDG_CACHE_HOME", kept.c_str(), 1);
    } else {
        ::unsetenv("XDG_CACHE_HOME");
    }
}

// A link that another user put in a folder everyone may write (as /tmp) is not followed; the
// message says why, instead of only refusing access.
TEST_F(DataFileTest, ALinkAnotherUserPutInASharedFolderIsNamedInTheMessage) {
    if (!test::IsRoot()) {
        GTEST_SKIP() << "a link of another user needs root";
    }
    const std::string shared = dir_.File("shared");
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    WriteBytes(path_, "0,private\r\n");
    const std::string link = shared + "/out.vcf";
    fs::create_symlink(path_, link);
    ASSERT_EQ(::lchown(link.c_str(), test::kNobody, test::kNoGroup), 0);
    const std::string message = link +
                                " は、だれでも書き込めるフォルダにほかのユーザーが置いたシンボリッ"
                                "クリンクのため、開きません";
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "another file" : "the data file");
        const Failure failure = FailureOf([&] {
            if (named) {
                SaveFileBytes(link, "exported", 0600);
            } else {
                SaveAllLines(link, {"0,new"});
            }
        });
        EXPECT_EQ(failure.message, message);
        EXPECT_EQ(failure.error, EACCES);
    }
    EXPECT_EQ(ReadBytes(path_), "0,private\r\n");
}

}  // namespace
}  // namespace kanadex
