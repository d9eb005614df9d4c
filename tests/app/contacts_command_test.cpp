/*
 * Runs the contacts command in-process and checks its exit code, its two output streams and the
 * bytes left on disk. Each test that touches files builds its own temporary folder, so a listing
 * of that folder also reveals files that should not have been made. The results fall into four
 * kinds: no code when the arguments are left to the window, 0 for success, 1 for a refused or
 * failed run and 2 for bad arguments. Data files are compared as CP932 bytes, exported cards as
 * UTF-8.
 */
#include "app/contacts_command.h"

#include "platform/backup_copy.h"
#include "settings/rw_ini.h"
#include "support/cp932.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kanadex {
namespace {

using test::Cp932;

// KANADEX_VCARD_DIR is a macro the build has to define as a string literal; the tests only read
// from that folder.
std::string Fixture(const std::string& name) {
    return std::string(KANADEX_VCARD_DIR) + "/" + name;
}

// A heading line and one record under the key あ. It is held as CP932 bytes with CRLF, so that it
// can be written to disk and compared with what is read back without conversion.
const std::string kBook = Cp932(
    "0,あ,電話,FAX,メール,携帯,メモ\r\n"
    "あ,青木 一郎,000-0000-0101,,,,\r\n");

// An empty code means the command did not take the arguments, which is different from a code of 0.
struct CommandRun {
    std::optional<int> code;
    std::string out;
    std::string err;
};

CommandRun RunCommand(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const std::optional<int> code = RunContactsCommand(arguments, out, err);
    return {code, out.str(), err.str()};
}

TEST(ContactsCommandTest, OtherArgumentsAreNotOurs) {
    EXPECT_EQ(RunCommand({}).code, std::nullopt);
    EXPECT_EQ(RunCommand({"-platform", "offscreen"}).code, std::nullopt);
}

TEST(ContactsCommandTest, BadArgumentsExitWithTwoAndWriteNothing) {
    test::TempDir dir;
    const std::string book = dir.File("book.csv");
    test::WriteBytes(book, kBook);
    const std::string card = Fixture("rfc6350-4.0.vcf");
    // Apart from the usage text they must produce, these differ in what is wrong: no file for an
    // option, no action, two actions at once, a repeated or overfull option, an unacceptable key,
    // a key given to an export, an unknown option, and a stray word ahead of a real action.
    const std::vector<std::vector<std::string>> kCases = {
        {"--import-vcard"},
        {"--export-vcard"},
        {"--data-file", book},
        {"--import-vcard", card, "--export-vcard", dir.File("out.vcf")},
        {"--import-vcard", card, "--data-file"},
        {"--import-vcard", card, "--data-file", book, book},
        {"--import-vcard", card, "--data-file", book, "--data-file", book},
        {"--import-vcard", card, "--data-file", book, "--unknown-key", "ん"},
        {"--import-vcard", card, "--data-file", book, "--unknown-key", "16"},
        {"--import-vcard", card, "--data-file", book, "--unknown-key", "0"},
        {"--export-vcard", dir.File("out.vcf"), "--unknown-key", "1"},
        {"--export-vcard", dir.File("a.vcf"), dir.File("b.vcf")},
        {"--import-vcard", card, "--data-file", book, "--verbose"},
        {"stray", "--import-vcard", card},
    };
    for (const auto& arguments : kCases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const CommandRun run = RunCommand(arguments);
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find("使い方"), std::string::npos);
    }
    EXPECT_EQ(test::ReadBytes(book), kBook);
    // Comparing the whole listing shows that none of out.vcf, a.vcf and b.vcf was created, even
    // where the export target came before the faulty argument.
    EXPECT_EQ(test::FolderEntries(dir.path()), std::set<std::string>{"book.csv"});
}

// The counts are traced from four files in one run: two cards are added, two are duplicates, one
// holds a character Shift-JIS lacks, and the two written below have no usable name, one lacking FN
// and the other having a blank one.
TEST(ContactsCommandTest, ImportSaysWhatBecameOfEachCard) {
    test::TempDir dir;
    const std::string book = dir.File("book.csv");
    test::WriteBytes(book, kBook);
    // A card with nothing to call it by would be a record no name list could show.
    const std::string nameless = dir.File("nameless.vcf");
    test::WriteBytes(nameless,
                     "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:000\r\nEND:VCARD\r\n"
                     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN: \r\nEND:VCARD\r\n");
    const CommandRun run = RunCommand({"--import-vcard", Fixture("duplicates.vcf"),
                                       Fixture("no-reading.vcf"), Fixture("rfc6350-4.0.vcf"),
                                       nameless, "--data-file", book, "--unknown-key", "さ"});
    // Cards left out do not make the run fail: the code is 0 although one of them is reported on
    // the error stream.
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out,
              "vCard 読み込み: 2 件を追加、0 件を更新、重複 2 件を省略、Shift-JIS にない文字のため 1 件と"
              "名前のない 2 件を読み込まず、読みの分からない 0 件はキー「さ」に入れました。\n");
    EXPECT_EQ(run.err, "John Smith: Shift-JIS にない文字があります: 🎉 (U+1F389)\n");
    // The heading line is kept up to and including its CRLF (hence the + 2), and the old record
    // stays first. The new ones stand under は and も, so the fallback key さ was needed for 0 cards,
    // as the summary says.
    EXPECT_EQ(test::ReadBytes(book), kBook.substr(0, kBook.find("\r\n") + 2) +
                                         Cp932("あ,青木 一郎,000-0000-0101,,,,\r\n"
                                               "は,朴 雪,+81-3-4444-5555,,park@example.jp,,茶道の先輩\r\n"
                                               "も,森 花,000-0000-9999,,,,\r\n"));
}

TEST(ContactsCommandTest, RefusedImportExitsWithOneAndWritesNothing) {
    test::TempDir dir;
    const std::string book = dir.File("book.csv");
    test::WriteBytes(book, kBook);
    test::WriteBytes(dir.File("broken.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:a\r\n");
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string error;
    } kCases[] = {
        {"one file of several is broken",
         {"--import-vcard", Fixture("rfc6350-4.0.vcf"), dir.File("broken.vcf"), "--data-file", book},
         dir.File("broken.vcf") + ": 1 行目: END:VCARD のない vCard です。何も読み込んでいません。その行を直すか、連絡先を書き出し直してからもう一度読み込んでください\n"},
        {"a card file is missing",
         {"--import-vcard", dir.File("missing.vcf"), "--data-file", book},
         dir.File("missing.vcf") + ": ファイルが見つかりません\n"},
        {"the data file is missing",
         {"--import-vcard", Fixture("rfc6350-4.0.vcf"), "--data-file", dir.File("none.csv")},
         dir.File("none.csv") + ": ファイルが見つかりません\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const CommandRun run = RunCommand(c.arguments);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.error);
    }
    EXPECT_EQ(test::ReadBytes(book), kBook);
    // The missing data file must not have been created by the attempt: none.csv is absent from the
    // listing.
    EXPECT_EQ(test::FolderEntries(dir.path()), (std::set<std::string>{"book.csv", "broken.vcf"}));
}

// A data file that a save cut short left torn, with its old content in a copy, is left to the
// window, which asks what to do: an import or export would read the torn file, and the import's
// save would take the copy away.
TEST(ContactsCommandTest, ATornDataFileIsLeftWithItsCopyToTheWindow) {
    test::TempDir dir;
    ::setenv("XDG_CACHE_HOME", dir.File("cache").c_str(), 1);
    const std::string book = dir.File("book.csv");
    test::WriteBytes(book, kBook);
    // XDG_CACHE_HOME has to be set before this line, so that the copy lands in the test's own
    // folder; the listing at the end expects "cache" there.
    const BackupCopy copy(book, kBook, "the new content");  // the save never got to remove it
    // The first 20 bytes end right after メール, so no two-byte character is split. The result
    // matches neither the old content nor the new.
    const std::string torn = kBook.substr(0, 20) + "half";
    test::WriteBytes(book, torn);
    const std::vector<std::string> kCommands[] = {
        {"--import-vcard", Fixture("rfc6350-4.0.vcf"), "--data-file", book},
        {"--export-vcard", dir.File("out.vcf"), "--data-file", book},
    };
    for (const auto& arguments : kCommands) {
        SCOPED_TRACE(arguments[0]);
        const CommandRun run = RunCommand(arguments);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, "データファイル " + book +
                               " は保存の途中で止まったため、壊れている可能性があります。"
                               "保存する前の内容の控えが " +
                               copy.path() +
                               " にあります。Kanadex のウィンドウで開くと、"
                               "控えの内容に戻すかどうかを選べます\n");
    }
    EXPECT_EQ(test::ReadBytes(book), torn);
    EXPECT_EQ(test::ReadBytes(copy.path()), kBook);
    // The refused export left no out.vcf behind.
    EXPECT_EQ(test::FolderEntries(dir.path()), (std::set<std::string>{"book.csv", "cache"}));
    ::unsetenv("XDG_CACHE_HOME");
}

// Without --data-file, the data set in use as the settings file names it.
TEST(ContactsCommandTest, DataFileComesFromTheSettings) {
    test::TempDir dir;
    // num=2 selects the entry File2, whose relative name is looked up in the folder passed below,
    // which ends in a slash.
    test::WriteBytes(dir.File("kanadex.INI"), "[Data]\r\nnum=2\r\nFile2=mine.csv\r\n");
    test::WriteBytes(dir.File("mine.csv"), kBook);
    SetSettingsLocation({dir.File("kanadex.INI"), dir.path() + "/"});
    const CommandRun run = RunCommand({"--export-vcard", dir.File("out.vcf")});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "vCard 書き出し: 1 件を " + dir.File("out.vcf") + " に書き出しました。\n");
    // The card text is searched for as UTF-8, while the data file it came from is CP932.
    EXPECT_NE(test::ReadBytes(dir.File("out.vcf")).find("FN:青木 一郎\r\n"), std::string::npos);

    // An import without --data-file has to write to the same file, not just read from it.
    const CommandRun imported = RunCommand({"--import-vcard", Fixture("rfc6350-4.0.vcf")});
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_NE(test::ReadBytes(dir.File("mine.csv")).find(Cp932("朴 雪")), std::string::npos);
}

TEST(ContactsCommandTest, ExportReplacesTheFileWholeOrNotAtAll) {
    test::TempDir dir;
    test::WriteBytes(dir.File("book.csv"), kBook);
    test::WriteBytes(dir.File("out.vcf"), "old");
    const CommandRun run =
        RunCommand({"--export-vcard", dir.File("out.vcf"), "--data-file", dir.File("book.csv")});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(test::ReadBytes(dir.File("out.vcf")).starts_with("BEGIN:VCARD\r\n"));

    // The target now holds a good export. A run that opened it for writing before reading the data
    // file would empty it here.
    const CommandRun failed = RunCommand(
        {"--export-vcard", dir.File("out.vcf"), "--data-file", dir.File("missing.csv")});
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.err, dir.File("missing.csv") + ": ファイルが見つかりません\n");
    EXPECT_TRUE(test::ReadBytes(dir.File("out.vcf")).starts_with("BEGIN:VCARD\r\n"));
    // No temporary file remains after either the successful or the failed run.
    EXPECT_EQ(test::FolderEntries(dir.path()), (std::set<std::string>{"book.csv", "out.vcf"}));
}

// A key no tab of the data set shows is refused, naming the tabs there are; so is an export
// over a file of the program's own.
TEST(ContactsCommandTest, KeysNoTabShowsAndTheProgramsFilesAreRefused) {
    test::TempDir dir;
    const std::string book = dir.File("book.csv");
    // This data set has no kana tabs. Its second line makes the group 平日, which is addressed as
    // key 1.
    const std::string timetable = Cp932("0,,発,着,行先,備考,メモ\r\n0,平日\r\n");
    test::WriteBytes(book, timetable);
    const CommandRun kana = RunCommand({"--import-vcard", Fixture("rfc6350-4.0.vcf"),
                                        "--data-file", book, "--unknown-key", "あ"});
    // The code is 2, as for bad arguments, although the key can be judged only after the data file
    // has been read.
    EXPECT_EQ(kana.code, 2);
    EXPECT_NE(kana.err.find("「あ」"), std::string::npos) << kana.err;
    EXPECT_NE(kana.err.find("1 (平日)"), std::string::npos) << kana.err;
    EXPECT_EQ(test::ReadBytes(book), timetable);

    // Without one, the cards go to the first group tab, not under the kana no tab shows.
    const CommandRun run =
        RunCommand({"--import-vcard", Fixture("rfc6350-4.0.vcf"), "--data-file", book});
    EXPECT_EQ(run.code, 0) << run.err;
    // The leading CRLF ties the match to the start of a line, so the 1 is the record's key and not
    // the end of another field.
    EXPECT_NE(test::ReadBytes(book).find(Cp932("\r\n1,朴 雪,")), std::string::npos);

    const CommandRun over =
        RunCommand({"--export-vcard", book, "--data-file", book});
    // Unlike the bad key, this is a refusal with code 1. The heading must still be there, in
    // CP932, and not replaced by cards.
    EXPECT_EQ(over.code, 1);
    EXPECT_NE(test::ReadBytes(book).find(Cp932("0,,発")), std::string::npos);
}

TEST(ContactsCommandTest, HelpAndUnknownOptions) {
    const CommandRun help = RunCommand({"--help"});
    // Help that was asked for goes to the output stream with code 0; the same usage text after a
    // mistake goes to the error stream with code 2.
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("使い方"), std::string::npos);
    EXPECT_EQ(help.err, "");
    // An unknown option with two dashes is an error even alone, while "-platform" with one dash is
    // left to the window.
    const CommandRun unknown = RunCommand({"--frobnicate"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("使い方"), std::string::npos);
    EXPECT_EQ(unknown.out, "");
    // A file to open is the window's.
    EXPECT_EQ(RunCommand({"contacts.vcf"}).code, std::nullopt);
}

}  // namespace
}  // namespace kanadex
