#include "contacts_core/vcard_export.h"

#include "corpus.h"
#include "records/data_file.h"
#include "records/record_line.h"
#include "contacts_core/vcard_import.h"
#include "support/cp932.h"
#include "support/readings.h"
#include "support/temp_dir.h"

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
        uloc_setDefault("ja_JP", &error);
        ASSERT_TRUE(U_SUCCESS(error));
    }
};

TEST_F(VCardExportTest, RecordBecomesVersionThreeCardInUtf8WithCrLf) {
    const LineList lines = {
        Cp932("0,あ,電話,FAX,メール,行先,メモ"),
        Cp932("0,家族"),
        Cp932("あ,青木 一郎,000-0101,,aoki@example.jp,大阪,同期<BR>a;b,\\c"),
        Cp932("1,実家,000-0001,000-0002,,,"),
    };
    EXPECT_EQ(VCardsFromLines(lines),
              "BEGIN:VCARD\r\n"
              "VERSION:3.0\r\n"
              "FN:青木 一郎\r\n"
              "N:青木;一郎;;;\r\n"
              "TEL;TYPE=VOICE:000-0101\r\n"
              "EMAIL:aoki@example.jp\r\n"
              "NOTE:行先: 大阪\\n同期\\na\\;b\r\n"
              "X-KANADEX-KEY:あ\r\n"
              "END:VCARD\r\n"
              "BEGIN:VCARD\r\n"
              "VERSION:3.0\r\n"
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
    readings->SetTyped(Cp932("鬼頭 健"), "きとう けん");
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
        const std::string out = VCardsFromLines({Cp932(c.line)}, readings.get());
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
        EXPECT_NE(static_cast<unsigned char>(line[line.starts_with(' ') ? 1 : 0]) & 0xC0, 0x80)
            << "a line begins inside a character";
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
    LineList header;
    std::vector<std::string> records;
    for (const std::string_view line : original) {
        if (GetFieldView(line, 1) == "0") {
            header.push_back(line);
        } else {
            records.emplace_back(line);
        }
    }
    ASSERT_EQ(exported, records.size());
    const std::string book = dir.File("book.csv");
    SaveAllLines(book, header);
    const ContactsHeader contacts = ContactsHeaderFrom(header);
    const ImportPlan plan = PlanImport(ReadVCardFiles({out}), contacts, contacts.fields,
                                       kDefaultUnknownKey, false, header);
    EXPECT_EQ(plan.Count(CardOutcome::New), records.size());
    ImportIntoFile(book, plan);

    LineList imported;
    LoadAllLines(book, imported);
    std::vector<std::string> back;
    for (const std::string_view line : imported) {
        if (GetFieldView(line, 1) != "0") {
            back.emplace_back(line);
        }
    }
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

TEST_F(VCardExportTest, ExportOfAMissingFileWritesNothing) {
    test::TempDir dir;
    test::WriteBytes(dir.File("out.vcf"), "old");
    EXPECT_THROW(ExportVCards(dir.File("missing.csv"), dir.File("out.vcf")), EInOutError);
    EXPECT_EQ(test::ReadBytes(dir.File("out.vcf")), "old");
}

// An export holds the records of the data file, so a new one is no more open to others than the
// data file, whatever the umask. An export that is there already keeps its own mode.
TEST_F(VCardExportTest, ANewExportTakesTheDataFilesMode) {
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
        const std::string out = dir.File("new " + std::to_string(bookMode) + ".vcf");
        ExportVCards(book, out);
        EXPECT_EQ(mode(out), bookMode);
    }
    const std::string existing = dir.File("existing.vcf");
    test::WriteBytes(existing, "");
    ASSERT_EQ(::chmod(existing.c_str(), 0644), 0);
    ExportVCards(book, existing);
    EXPECT_EQ(mode(existing), 0644u);
    ::umask(oldUmask);
}

}  // namespace
}  // namespace kanadex
