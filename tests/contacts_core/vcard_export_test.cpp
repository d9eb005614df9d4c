/*
 * Checks the way from the lines of a data file to vCard text and back. VCardsFromLines turns lines
 * into cards in memory, and ExportVCards does the same from file to file and returns the number of
 * cards. UIDs and readings come from an IdentityStore kept beside the data file, guessed or typed
 * readings from a Readings object. The round trips feed an export through ReadVCardFiles,
 * PlanImport and ImportIntoFile, in that order, and compare records byte for byte. The last tests
 * cover the files an export must not overwrite and the mode a new one gets.
 */
#include "contacts_core/vcard_export.h"

#include "corpus.h"
#include "records/data_file.h"
#include "records/record_line.h"
#include "contacts_core/vcard_import.h"
#include "support/cp932.h"
#include "support/readings.h"
#include "support/temp_dir.h"
#include "settings/rw_ini.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unicode/uloc.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kanadex {
namespace {

using test::Cp932;

class VCardExportTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        UErrorCode error = U_ZERO_ERROR;
        // The ICU default locale belongs to the whole process, so it is set once before the first
        // test of the suite, and a failure here stops the suite.
        uloc_setDefault("ja_JP", &error);
        ASSERT_TRUE(U_SUCCESS(error));
    }
};

TEST_F(VCardExportTest, RecordBecomesVersionThreeCardInUtf8WithCrLf) {
    // The fourth caption, 行先, names no kind of number, so 大阪 goes into the note with its caption
    // before it. The comma after a;b ends the seventh field, so \c is an eighth field and does not
    // reach the note. Key 1 is the first named tab, 家族, which becomes the category.
    const LineList lines = {
        Cp932("0,あ,電話,FAX,メール,行先,メモ"),
        Cp932("0,家族"),
        Cp932("あ,青木 一郎,000-0101,,aoki@example.jp,大阪,同期<BR>a;b,\\c"),
        Cp932("1,実家,000-0001,000-0002,,,"),
    };
    // RecordUids returns one entry for each line, header lines included, so the two records stand
    // at 2 and 3.
    const std::vector<std::string> uids = RecordUids(lines, IdentityStore());
    EXPECT_EQ(VCardsFromLines(lines),
              "BEGIN:VCARD\r\n"
              "VERSION:3.0\r\n"
              "UID:" + uids[2] + "\r\n"
              "FN:青木 一郎\r\n"
              "N:青木;一郎;;;\r\n"
              "X-PHONETIC-LAST-NAME:あ\r\n"
              "TEL;TYPE=VOICE:000-0101\r\n"
              "EMAIL:aoki@example.jp\r\n"
              "NOTE:行先: 大阪\\n同期\\na\\;b\r\n"
              "X-KANADEX-KEY:あ\r\n"
              "END:VCARD\r\n"
              "BEGIN:VCARD\r\n"
              "VERSION:3.0\r\n"
              "UID:" + uids[3] + "\r\n"
              "FN:実家\r\n"
              "N:実家;;;;\r\n"
              "TEL;TYPE=VOICE:000-0001\r\n"
              "TEL;TYPE=FAX:000-0002\r\n"
              "CATEGORIES:家族\r\n"
              "X-KANADEX-KEY:1\r\n"
              "END:VCARD\r\n");
}

// The reading of each name goes out cut at its blank, as phones read it: typed or guessed, and
// none for a name that has none.
TEST_F(VCardExportTest, ReadingsGoOutAsPhoneticNames) {
    test::TempDir dir;
    const auto readings = test::Readings(dir.File("readings"));
    ASSERT_TRUE(readings->Guessing());
    // The typed reading has a blank where the name has one, so it can be cut into きとう for the
    // family name and けん for the first name.
    readings->SetTyped(Cp932("鬼頭 健"), "きとう けん");
    // The key is 1 in each case, so no kana key can stand in for a reading. 髙橋 has no blank and
    // gives a last name alone.
    const struct {
        const char* line;
        std::vector<std::string> phonetic;
    } cases[] = {
        {"1,山田 太郎,,,,,",
         {"X-PHONETIC-LAST-NAME:やまだ", "X-PHONETIC-FIRST-NAME:たろう"}},
        {"1,鬼頭 健,,,,,", {"X-PHONETIC-LAST-NAME:きとう", "X-PHONETIC-FIRST-NAME:けん"}},
        {"1,髙橋,,,,,", {"X-PHONETIC-LAST-NAME:たかはし"}},
        {"1,John Smith,,,,,", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string out = VCardsFromLines({Cp932(c.line)}, IdentityStore(), readings.get());
        std::vector<std::string> phonetic;
        for (std::size_t at = out.find("X-PHONETIC-"); at != std::string::npos;
             at = out.find("X-PHONETIC-", at + 1)) {
            phonetic.push_back(out.substr(at, out.find("\r\n", at) - at));
        }
        EXPECT_EQ(phonetic, c.phonetic);
    }
}

TEST_F(VCardExportTest, LongLinesAreFoldedBetweenCharacters) {
    // 60 ASCII letters and then kana of three UTF-8 bytes each: a fold falls inside a character
    // unless the writer steps back.
    const std::string name = std::string(60, 'a') + "あいうえおかきくけこさしすせそたちつてと";
    const std::string out = VCardsFromLines({Cp932("あ," + name)});
    std::string unfolded;
    for (std::size_t start = 0; start < out.size();) {
        const std::size_t end = out.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = out.substr(start, end - start);
        EXPECT_LE(line.size(), 75u) << line;
        // A UTF-8 byte of the form 10xxxxxx continues a character. On a folded line the byte to
        // test is the one after the blank that marks the fold.
        EXPECT_NE(static_cast<unsigned char>(line[line.starts_with(' ') ? 1 : 0]) & 0xC0, 0x80)
            << "a line begins inside a character";
        // A folded line loses just its one leading blank and joins the line before; another line
        // gets a line break in front. The search for FN between two line breaks therefore matches
        // a whole line and not a part of one.
        unfolded += line.starts_with(' ') ? line.substr(1) : "\n" + line;
        start = end + 2;
    }
    EXPECT_NE(unfolded.find("\nFN:" + name + "\n"), std::string::npos) << unfolded;
}

// What an export holds comes back by an import into a file of the same header lines: every
// record to a line of the same bytes.
void ExpectRoundTrip(const std::string& dataFile) {
    test::TempDir dir;
    const std::string out = dir.File("out.vcf");
    const std::size_t exported = ExportVCards(dataFile, out);

    LineList original;
    LoadAllLines(dataFile, original);
    // The header lines alone make up the file that is imported into, so no card can be a duplicate
    // of a record already there.
    LineList header;
    for (const std::string_view line : original) {
        if (GetFieldView(line, 1) == "0") {
            header.push_back(line);
        }
    }
    // A record under a key that no tab shows comes back where the tabs show it.
    const ContactsHeader contacts = ContactsHeaderFrom(header);
    std::vector<std::string> records;
    for (const std::string_view line : original) {
        if (GetFieldView(line, 1) != "0") {
            // The key is replaced up to the first comma, which stays in the line. Without this
            // change a record under a hidden key would come back under the unknown key and compare
            // as different.
            const bool shown = contacts.ShowsKey(GetFieldView(line, 1));
            records.push_back(shown ? std::string(line)
                                    : kDefaultUnknownKey + std::string(line.substr(line.find(','))));
        }
    }
    // Blank lines are counted as records by the loop above but skipped by the export, so the data
    // given here must hold none.
    ASSERT_EQ(exported, records.size());
    const std::string book = dir.File("book.csv");
    SaveAllLines(book, header);
    const ImportPlan plan = PlanImport(ReadVCardFiles({out}), contacts, contacts.fields,
                                       kDefaultUnknownKey, false, header);
    // A lower count would mean that two records of the data were taken for the same person, and
    // one of them would be missing from the file.
    EXPECT_EQ(plan.Count(CardOutcome::New), records.size());
    IdentityStore identities;
    ImportIntoFile(book, plan, identities);

    LineList imported;
    LoadAllLines(book, imported);
    std::vector<std::string> back;
    for (const std::string_view line : imported) {
        if (GetFieldView(line, 1) != "0") {
            back.emplace_back(line);
        }
    }
    // The import inserts by collation order, which need not be the order of the data file, so both
    // sides are sorted and compared as sets of lines that may repeat.
    std::sort(records.begin(), records.end());
    std::sort(back.begin(), back.end());
    ASSERT_EQ(back.size(), records.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i], records[i]) << i;
    }
}

TEST_F(VCardExportTest, SampleDataComesBackLineForLine) {
    for (const char* sample : {"tel.csv", "train.csv"}) {
        SCOPED_TRACE(sample);
        ExpectRoundTrip(std::string(KANADEX_SAMPLE_DIR) + "/" + sample);
    }
}

TEST_F(VCardExportTest, GeneratedCorpusComesBackLineForLine) {
    ExpectRoundTrip(bench::CorpusFile(3000));
}

// The values of one property in every card of an export, in order.
std::vector<std::string> Values(const std::string& vcards, const std::string& property) {
    std::vector<std::string> values;
    for (const VCard& card : ReadVCards(vcards)) {
        const VCardProperty* found = card.Find(property);
        // A card without the property still takes a place in the list, so index 2 is the third
        // card in each list. An empty value stays apart from a missing one, which gives a dash.
        values.push_back(found ? VCardText(*found) : "-");
    }
    return values;
}

TEST_F(VCardExportTest, NamesAndReadingsGoWherePhonesLookForThem) {
    // A full-width blank parts a name as a plain one does, but FN keeps it as written. For a Latin
    // name the last word is the family name, so John Smith becomes Smith;John. The key た serves as
    // reading where nothing better is known.
    const LineList lines = {Cp932("0,あ,電話,FAX,メール,携帯,メモ"),
                            Cp932("た,田中　花子,,,,,"),
                            Cp932("1,John Smith,,,,,"),
                            Cp932("さ,佐藤 健,,,,,"),
                            Cp932("1,実家,,,,,")};
    IdentityStore identities;
    // The store finds an identity by the whole record line. Its reading さとう けん goes before the key
    // さ, and its UID before one made for the record.
    identities.Set(lines[3], {"phone-1", "さとう けん"});
    const std::string out = VCardsFromLines(lines, identities);
    EXPECT_EQ(Values(out, "N"), (std::vector<std::string>{"田中;花子;;;", "Smith;John;;;",
                                                          "佐藤;健;;;", "実家;;;;"}));
    EXPECT_EQ(Values(out, "FN"),
              (std::vector<std::string>{"田中　花子", "John Smith", "佐藤 健", "実家"}));
    EXPECT_EQ(Values(out, "X-PHONETIC-LAST-NAME"),
              (std::vector<std::string>{"た", "-", "さとう", "-"}));
    EXPECT_EQ(Values(out, "X-PHONETIC-FIRST-NAME"),
              (std::vector<std::string>{"-", "-", "けん", "-"}));
    EXPECT_EQ(Values(out, "UID")[2], "phone-1");
}

// Blank lines and header lines are no records, wherever they stand; a record that stands twice
// gets two UIDs.
TEST_F(VCardExportTest, OnlyRecordsBecomeCardsEachWithItsOwnUid) {
    test::TempDir dir;
    const std::string book = dir.File("book.csv");
    // The line of blanks and the line of commas alone hold no record, and 家族 is a header line
    // although it stands between records: two cards are left.
    test::WriteBytes(book, Cp932("0,あ,電話,FAX,メール,携帯,メモ\r\n\r\nあ,青木,,,,,\r\n"
                                 "  \r\n,,,,,,\r\n0,家族\r\nあ,青木,,,,,\r\n"));
    EXPECT_EQ(ExportVCards(book, dir.File("out.vcf")), 2u);
    const std::vector<std::string> uids = Values(test::ReadBytes(dir.File("out.vcf")), "UID");
    ASSERT_EQ(uids.size(), 2u);
    EXPECT_NE(uids[0], uids[1]);
}

// Export, import and export again: the same UIDs, and nothing added; an edit that the import
// brings keeps the record's UID.
TEST_F(VCardExportTest, UidsSurviveTheWayOutAndBack) {
    test::TempDir dir;
    const std::string book = dir.File("book.csv");
    test::WriteBytes(book, test::ReadBytes(std::string(KANADEX_SAMPLE_DIR) + "/tel.csv"));
    ExportVCards(book, dir.File("first.vcf"));
    const std::string first = test::ReadBytes(dir.File("first.vcf"));
    ExportVCards(book, dir.File("again.vcf"));
    EXPECT_EQ(test::ReadBytes(dir.File("again.vcf")), first);

    // The phone gives 青木 一郎 a new mobile and sends everything back.
    std::string edited = first;
    // The text is 27 bytes long, 14 up to the colon and 13 of number, and its replacement has the
    // same length.
    const std::size_t at = edited.find("TEL;TYPE=CELL:000-0000-0103");
    ASSERT_NE(at, std::string::npos);
    edited.replace(at, 27, "TEL;TYPE=CELL:000-0000-7777");
    test::WriteBytes(dir.File("back.vcf"), edited);

    LineList lines;
    LoadAllLines(book, lines);
    const ContactsHeader header = ContactsHeaderFrom(lines);
    IdentityStore identities = IdentityStore::Load(book);
    const ImportPlan plan = PlanImport(ReadVCardFiles({dir.File("back.vcf")}), header,
                                       header.fields, kDefaultUnknownKey, false, lines, identities);
    // The card with the new mobile is known by its UID and updates its record; the others match
    // what the file holds and count as neither new nor updated.
    EXPECT_EQ(plan.Count(CardOutcome::New), 0u);
    EXPECT_EQ(plan.Count(CardOutcome::Update), 1u);
    const AddedLines done = ImportIntoFile(book, plan, identities);
    EXPECT_EQ(done.updated, 1u);
    EXPECT_TRUE(done.lines.empty());
    // ExportVCards is given paths and no store, so the UID that the import set for the changed
    // line reaches the third export through the saved state.
    identities.Save();

    ExportVCards(book, dir.File("third.vcf"));
    EXPECT_EQ(Values(test::ReadBytes(dir.File("third.vcf")), "UID"), Values(first, "UID"));
}

// The identities are the user's alone, and a state file lost loses nothing else.
TEST_F(VCardExportTest, IdentitiesAreKeptBesideTheDataFileForTheUserAlone) {
    test::TempDir dir;
    const std::string book = dir.File("book.csv");
    test::WriteBytes(book, Cp932("あ,青木,,,,,\r\n"));
    IdentityStore identities = IdentityStore::Load(book);
    // Tab, backslash and line break in the UID must be escaped in the state file to come back as
    // they were.
    identities.Set(Cp932("あ,青木,,,,,"), {"uid\twith\\odd\nbytes", "あおき"});
    identities.Save();
    struct stat status {};
    ASSERT_EQ(::stat(IdentityStore::StatePath(book).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const IdentityStore again = IdentityStore::Load(book);
    // Find returns null for a line without an identity, so this has to hold before the next line
    // reads through the pointer.
    ASSERT_NE(again.Find(Cp932("あ,青木,,,,,")), nullptr);
    EXPECT_EQ(again.Find(Cp932("あ,青木,,,,,"))->uid, "uid\twith\\odd\nbytes");
    EXPECT_EQ(test::ReadBytes(book), Cp932("あ,青木,,,,,\r\n"));

    std::filesystem::remove(IdentityStore::StatePath(book));
    EXPECT_TRUE(IdentityStore::Load(book).empty());
}

TEST_F(VCardExportTest, ExportRefusesTheProgramsOwnFiles) {
    test::TempDir dir;
    test::WriteBytes(dir.File("kanadex.INI"), "[Data]\r\nFile1=other.csv\r\n");
    test::WriteBytes(dir.File("book.csv"), "");
    test::WriteBytes(dir.File("other.csv"), "");
    // RefuseProgramFiles is given two paths, so it knows other.csv and the INI file only from the
    // settings; the location must be set before ReadIni reads them. The relative File1 is looked
    // up in the directory given here.
    SetSettingsLocation({dir.File("kanadex.INI"), dir.path() + "/"});
    ReadIni();
    // The last name spells the path of the data file in another way, so comparing the paths as
    // plain text would let it through.
    for (const char* name : {"book.csv", "other.csv", "kanadex.INI", "./book.csv"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(RefuseProgramFiles(dir.File(name), dir.File("book.csv")), VCardError);
    }
    EXPECT_NO_THROW(RefuseProgramFiles(dir.File("out.vcf"), dir.File("book.csv")));
}

TEST_F(VCardExportTest, ExportOfAMissingFileWritesNothing) {
    test::TempDir dir;
    // The old bytes must survive, so the data file has to be read before the export is opened for
    // writing.
    test::WriteBytes(dir.File("out.vcf"), "old");
    EXPECT_THROW(ExportVCards(dir.File("missing.csv"), dir.File("out.vcf")), EInOutError);
    EXPECT_EQ(test::ReadBytes(dir.File("out.vcf")), "old");
}

// An export holds the records of the data file, so a new one is no more open to others than the
// data file, whatever the umask. An export that is there already keeps its own mode.
TEST_F(VCardExportTest, ANewExportTakesTheDataFilesMode) {
    // With this mask a file created in the usual way would get 0644, so the modes 0600 and 0640
    // expected below can come only from the data file.
    const mode_t oldUmask = ::umask(022);
    test::TempDir dir;
    const std::string book = dir.File("book.csv");
    test::WriteBytes(book, "0,x,Tel\r\n1,Name,1\r\n");
    const auto mode = [](const std::string& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0);
        return status.st_mode & 07777;
    };
    for (const mode_t bookMode : {0600, 0640}) {
        SCOPED_TRACE("mode " + std::to_string(bookMode));
        ASSERT_EQ(::chmod(book.c_str(), bookMode), 0);
        // The mode goes into the name as a decimal number, 0600 as 384, so each turn writes to a
        // name that does not exist yet.
        const std::string out = dir.File("new " + std::to_string(bookMode) + ".vcf");
        ExportVCards(book, out);
        EXPECT_EQ(mode(out), bookMode);
    }
    const std::string existing = dir.File("existing.vcf");
    test::WriteBytes(existing, "");
    ASSERT_EQ(::chmod(existing.c_str(), 0644), 0);
    ExportVCards(book, existing);
    // The data file has mode 0640 by now, so 0644 shows that the existing export's mode was left
    // alone.
    EXPECT_EQ(mode(existing), 0644u);
    ::umask(oldUmask);
}

}  // namespace
}  // namespace kanadex
