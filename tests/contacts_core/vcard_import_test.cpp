/*
 * Checks how vCards become lines of a data file. ReadVCards or ReadVCardFiles parses the cards,
 * RecordFromCard picks name, reading, key, four details and memo, and PlanImport compares the
 * records with the file's lines and with each other and marks each card New, Update, Duplicate or
 * Unstorable. The plan writes nothing: ImportIntoFile carries it out, looks at the file again as
 * it then stands, and returns the added lines with one step for undo. The header decides which
 * kinds of number the fields take and which keys a tab shows, and an IdentityStore ties UIDs to
 * records.
 */
#include "contacts_core/vcard_import.h"

#include "records/data_file.h"
#include "platform/collation.h"
#include "records/line_order.h"
#include "records/record_line.h"
#include "support/cp932.h"
#include "support/readings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kanadex {
namespace {

using test::Cp932;

std::string FixturePath(const std::string& name) {
    return std::string(KANADEX_VCARD_DIR) + "/" + name;
}

// The fixture's raw bytes go to the parser, so the encoding is worked out by ReadVCards and not
// here.
std::vector<VCard> Cards(const std::string& fixture) {
    return ReadVCards(test::ReadBytes(FixturePath(fixture)));
}

// The sample address book's header: 電話, FAX, メール, 携帯.
LineList SampleHeader() {
    // The first line carries the captions of the four detail fields and the memo. The two after it
    // name tabs, so key 1 stands for 家族 and key 2 for 仕事.
    return {Cp932("0,あ,電話,FAX,メール,携帯,メモ"), Cp932("0,家族"), Cp932("0,仕事")};
}

class VCardImportTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        UErrorCode error = U_ZERO_ERROR;
        // The default locale of ICU holds for the whole process. It is set before the first test
        // because the expected order of lines depends on collation.
        uloc_setDefault("ja_JP", &error);
        ASSERT_TRUE(U_SUCCESS(error));
    }
    const ContactsHeader header_ = ContactsHeaderFrom(SampleHeader());
    // GoogleTest makes a new fixture object for each test, so the store starts empty each time and
    // fills up only within one test.
    IdentityStore identities;
};

TEST(ContactFieldsTest, CaptionsNameTheKindOfTheirField) {
    // A caption has to match as a whole: 電話番号 merely begins with 電話, and the last one has a blank
    // before Tel, so both give None.
    const struct {
        const char* caption;
        CardField field;
    } kCases[] = {
        {"電話", CardField::Voice},  {"TEL", CardField::Voice},    {"Tel", CardField::Voice},
        {"Phone", CardField::Voice}, {"FAX", CardField::Fax},      {"Fax", CardField::Fax},
        {"メール", CardField::Mail}, {"Mail", CardField::Mail},    {"E-mail", CardField::Mail},
        {"Eメール", CardField::Mail}, {"携帯", CardField::Cell},    {"Mobile", CardField::Cell},
        {"ケータイ", CardField::Cell}, {"行先", CardField::None},   {"", CardField::None},
        {"電話番号", CardField::None}, {" Tel", CardField::None},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(FieldForCaption(Cp932(c.caption)), c.field);
    }
}

TEST(ContactFieldsTest, HeaderWithoutLinesHasTheDefaultCaptions) {
    const ContactsHeader header = ContactsHeaderFrom({});
    // An empty header falls back to the order voice, fax, mail, cell, which is also the order of
    // the sample header.
    EXPECT_EQ(header.fields,
              (std::array{CardField::Voice, CardField::Fax, CardField::Mail, CardField::Cell}));
    const ContactsHeader sample = ContactsHeaderFrom(SampleHeader());
    EXPECT_EQ(sample.TabCaption("1"), Cp932("家族"));
    EXPECT_EQ(sample.TabCaption("2"), Cp932("仕事"));
    // A number beyond the named tabs and a kana key have no caption, which gives an empty string
    // and no error.
    EXPECT_EQ(sample.TabCaption("3"), "");
    EXPECT_EQ(sample.TabCaption(Cp932("あ")), "");
}

TEST(ContactFieldsTest, TextIsHeldToTheRecordRules) {
    // A comma would end the field, so it becomes 、, and a line break would end the record, so it
    // becomes one blank, with CR and LF together counting as one. A character that cannot be
    // stored is dropped or replaced by 〓, and reported in both cases. The literals with \x1a are
    // split because the b after it would be read as a further hex digit, and those with a NUL
    // carry their length because the text would otherwise end there.
    const struct {
        std::string_view text;
        bool substitute;
        std::string bytes;
        std::vector<char32_t> unstorable;
    } kCases[] = {
        {"a,b", false, Cp932("a、b"), {}},
        {"a\r\nb\nc\rd", false, "a b c d", {}},
        {"\xe3\x80\x9c", false, "\x81\x60", {}},  // 〜 U+301C, as typed text
        {"\xe2\x88\x92", false, "\x81\x7c", {}},  // − U+2212
        {"x🎉y", false, "xy", {U'🎉'}},
        {"x🎉y", true, Cp932("x〓y"), {U'🎉'}},
        {"a\x1a" "b", false, "ab", {U'\x1a'}},
        {"a\x1a" "b", true, Cp932("a〓b"), {U'\x1a'}},
        {std::string_view("a\0b", 3), false, "ab", {U'\0'}},
        {std::string_view("a\0b", 3), true, Cp932("a〓b"), {U'\0'}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        const StoredText stored = StoreText(c.text, c.substitute);
        EXPECT_EQ(stored.bytes, c.bytes);
        EXPECT_EQ(stored.unstorable, c.unstorable);
    }
}

TEST_F(VCardImportTest, CardsOfEachExporterBecomeRecords) {
    // The key is the first kana of the reading as plain hiragana: ｻ gives さ, ご gives こ, ヴ gives う
    // and ぱ gives は. The reading itself stays as the card wrote it. A number that finds no free
    // field goes to the memo with its caption, as 電話 03-2222-5555 does, and so do address, company
    // and birthday.
    const struct {
        const char* fixture;
        std::size_t card;
        const char* name;
        const char* reading;
        const char* key;
        std::array<std::string, 4> details;
        std::vector<std::string> memo;
    } kCases[] = {
        {"phone-2.1-shift-jis.vcf", 0, "佐藤 太郎", "ｻﾄｳ ﾀﾛｳ", "さ",
         {"03-1111-2222", "", "sato@example.jp", "090-1111-2222"}, {"高校の友人"}},
        {"android-2.1-utf-8.vcf", 0, "後藤 花子", "ごとう はなこ", "こ",
         {"06-3333-5555", "", "goto@example.jp", "090-3333-4444"},
         {"料理教室の先生です。毎週木曜日の夜に教室があります。"}},
        {"iphone-3.0.vcf", 0, "田中 一郎", "タナカ イチロウ", "た",
         {"03-2222-3333", "03-2222-4444", "ichiro@example.jp", "090-2222-3333"},
         {"長い備考の行は七十五オクテットで折り返されるので、読むときはつなぎ直さなければなりません。",
          "〒100-0001 東京都 千代田区 千代田1-1 日本", "株式会社テスト 営業部",
          "誕生日 1980-04-01", "電話 03-2222-5555"}},
        {"iphone-3.0.vcf", 1, "ヴァイオリン教室", "ヴァイオリン教室", "う",
         {"03-9999-0000", "", "", ""}, {}},
        {"rfc6350-4.0.vcf", 0, "朴 雪", "ぱく ゆき", "は",
         {"+81-3-4444-5555", "", "park@example.jp", ""}, {"茶道の先輩"}},
        {"no-reading.vcf", 0, "John Smith", "", "1", {"", "", "", "090-5555-6666"},
         {"Meeting on Mondays, Tuesdays 🎉", "see you"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.name);
        const ContactRecord record =
            RecordFromCard(Cards(c.fixture).at(c.card), header_, header_.fields, "1");
        EXPECT_EQ(record.name, c.name);
        EXPECT_EQ(record.reading, c.reading);
        EXPECT_EQ(record.key, Cp932(c.key));
        EXPECT_EQ(record.keyFromReading, std::string(c.key) != "1");
        EXPECT_EQ(record.details, c.details);
        // The comma and 🎉 are still in the memo at this point: the record holds the card's text,
        // and the rules for stored bytes are applied when the plan makes the line.
        EXPECT_EQ(record.memoLines, c.memo);
    }
}

// A card without a reading of its own is filed by the reading of its family name, typed for the
// whole name or guessed, and shown as guessed; a reading the card brings or a Latin name stays.
TEST_F(VCardImportTest, ACardWithoutReadingIsFiledByItsFamilyNamesReading) {
    test::TempDir dir;
    const auto readings = test::Readings(dir.File("readings"));
    ASSERT_TRUE(readings->Guessing());
    // The reading is typed for the whole name, but the card is filed by the family name, so the
    // part before the blank, きとう, is what the record gets. As it was typed, it does not count as
    // guessed.
    readings->SetTyped(Cp932("鬼頭 健"), "きとう けん");
    // The card that brings さいとう keeps it although 佐藤 is usually read さとう. John Smith gets no
    // reading and goes under the key passed for unknown ones.
    const struct {
        const char* card;
        const char* reading;
        const char* key;
        bool guessed;
    } cases[] = {
        // As Google Contacts writes a name typed in kanji.
        {"N:山田;太郎;;;\r\nFN:山田 太郎\r\n", "やまだ", "や", true},
        {"N:髙橋;;;;\r\nFN:髙橋\r\n", "たかはし", "た", true},
        {"N:渡辺;颯太;;;\r\nFN:渡辺 颯太\r\n", "わたなべ", "わ", true},
        {"N:鬼頭;健;;;\r\nFN:鬼頭 健\r\n", "きとう", "き", false},
        {"N:佐藤;花子;;;\r\nX-PHONETIC-LAST-NAME:さいとう\r\n", "さいとう", "さ", false},
        {"N:Smith;John;;;\r\nFN:John Smith\r\n", "", "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        const std::vector<VCard> cards =
            ReadVCards(std::string("BEGIN:VCARD\r\nVERSION:3.0\r\n") + c.card + "END:VCARD\r\n");
        const ContactRecord record =
            RecordFromCard(cards.at(0), header_, header_.fields, "1", readings.get());
        EXPECT_EQ(record.reading, c.reading);
        EXPECT_EQ(record.key, Cp932(c.key));
        EXPECT_EQ(record.readingGuessed, c.guessed);
    }
}

// Two fields may ask for the same kind; a field that asks for none stays empty and the numbers
// go to the memo.
TEST_F(VCardImportTest, FieldsTakeNumbersOfTheKindChosenForThem) {
    const VCard card = Cards("iphone-3.0.vcf").at(0);
    // Both voice numbers find a field now, the second one in the place of the fax. No field asks
    // for fax or mail any longer, so these two move to the memo, each with its caption.
    const ContactRecord record = RecordFromCard(
        card, header_, {CardField::Voice, CardField::Voice, CardField::None, CardField::Cell},
        "1");
    EXPECT_EQ(record.details,
              (std::array<std::string, 4>{"03-2222-3333", "03-2222-5555", "", "090-2222-3333"}));
    // The size is unsigned, so with fewer than two lines the index below would wrap round to a
    // huge number.
    ASSERT_GE(record.memoLines.size(), 2u);
    // In the card's order.
    EXPECT_EQ(record.memoLines[record.memoLines.size() - 2], "メール ichiro@example.jp");
    EXPECT_EQ(record.memoLines.back(), "FAX 03-2222-4444");
}

TEST_F(VCardImportTest, ReadingsAreTriedInTheirOrder) {
    // Each case sets two sources against each other. The phonetic names go before SOUND, SOUND
    // before SORT-AS, and SORT-AS before the name itself. A source that yields no kana, such as
    // Yama, is passed over and the next one is tried. The program's own key goes before the kana
    // of the name, unless it holds a comma, which would split the line, or is 0, which marks
    // header lines. With nothing to go by, the key is the 9 passed in.
    const struct {
        const char* what;
        std::string lines;
        const char* key;
    } kCases[] = {
        {"phonetic before the name", "N:あ;;;;\r\nX-PHONETIC-LAST-NAME:か", "か"},
        {"phonetic first name alone", "N:山;;;;\r\nX-PHONETIC-FIRST-NAME:ゆき", "ゆ"},
        {"SOUND before SORT-AS", "N;SORT-AS=\"さ\":山;;;;\r\nSOUND;X-IRMC-N:ﾀ;;;;", "た"},
        {"SORT-AS before the name", "N;SORT-AS=\"な\":あ;;;;", "な"},
        {"a reading in Latin letters tries the next", "N:やま;;;;\r\nX-PHONETIC-LAST-NAME:Yama",
         "や"},
        {"a name in kana", "FN:ゆきだるま", "ゆ"},
        {"the key of this program's own card", "N:やま;;;;\r\nX-KANADEX-KEY:5", "5"},
        {"a key that cannot stand in a line", "N:やま;;;;\r\nX-KANADEX-KEY:a\\,b", "や"},
        {"a header key is no key", "N:やま;;;;\r\nX-KANADEX-KEY:0", "や"},
        {"nothing", "N:山;;;;", "9"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::vector<VCard> cards =
            ReadVCards("BEGIN:VCARD\r\nVERSION:3.0\r\n" + c.lines + "\r\nEND:VCARD\r\n");
        EXPECT_EQ(RecordFromCard(cards.at(0), header_, header_.fields, "9").key, Cp932(c.key));
    }
}

TEST_F(VCardImportTest, NameComesFromNThenFnThenOrg) {
    // Family and given name are joined by one blank, and a missing part leaves no blank behind. N
    // wins even where FN says something else; FN counts when the parts of N are empty. In the last
    // case the escaped semicolon belongs to the family name, so the parts are a;b and c.
    const struct {
        const char* lines;
        const char* name;
    } kCases[] = {
        {"N:青木;一郎;;;\r\nFN:一郎 青木", "青木 一郎"},
        {"N:青木;;;;\r\nFN:x", "青木"},
        {"N:;一郎;;;", "一郎"},
        {"N:;;;;\r\nFN:一郎さん", "一郎さん"},
        {"ORG:会社;部", "会社 部"},
        {"N:a\\;b;c;;;", "a;b c"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.lines);
        const std::vector<VCard> cards = ReadVCards(std::string("BEGIN:VCARD\r\nVERSION:3.0\r\n") +
                                                    c.lines + "\r\nEND:VCARD\r\n");
        EXPECT_EQ(RecordFromCard(cards.at(0), header_, header_.fields, "1").name, c.name);
    }
}

TEST_F(VCardImportTest, PlanCountsDuplicatesAndCardsCp932CannotHold) {
    LineList file = SampleHeader();
    file.push_back(Cp932("あ,青木 一郎,000-0000-0101,,,,"));
    std::vector<VCard> cards = Cards("duplicates.vcf");
    const std::vector<VCard> more = Cards("no-reading.vcf");
    // Three cards come from the first fixture and one from the second, so index 3 below is John
    // Smith, whose memo holds the 🎉.
    cards.insert(cards.end(), more.begin(), more.end());

    // With false, a card that has a character CP932 lacks is left out and the character is listed
    // for the user.
    const ImportPlan refused = PlanImport(cards, header_, header_.fields, "1", false, file);
    ASSERT_EQ(refused.cards.size(), 4u);
    EXPECT_EQ(refused.cards[0].outcome, CardOutcome::Duplicate);  // of the file's record
    EXPECT_EQ(refused.cards[1].outcome, CardOutcome::New);
    EXPECT_EQ(refused.cards[2].outcome, CardOutcome::Duplicate);  // of the card before it
    EXPECT_EQ(refused.cards[3].outcome, CardOutcome::Unstorable);
    EXPECT_EQ(refused.cards[3].unstorable, std::vector<char32_t>{U'🎉'});
    EXPECT_EQ(refused.Count(CardOutcome::New), 1u);
    EXPECT_EQ(refused.Count(CardOutcome::Duplicate), 2u);
    // John Smith would go under the unknown key, but a card that is not to be written does not
    // count here. It counts once it becomes New below.
    EXPECT_EQ(refused.UnknownKeys(), 0u);
    EXPECT_EQ(refused.cards[1].line, Cp932("も,森 花,000-0000-9999,,,,"));

    // With true, the same card is stored with 〓 for the character. Its comma becomes 、 and the
    // blank after it stays; the two memo lines are joined by <BR>.
    const ImportPlan stored = PlanImport(cards, header_, header_.fields, "1", true, file);
    EXPECT_EQ(stored.cards[3].outcome, CardOutcome::New);
    EXPECT_EQ(stored.cards[3].line,
              Cp932("1,John Smith,,,,090-5555-6666,Meeting on Mondays、 Tuesdays 〓<BR>see you"));
    EXPECT_EQ(stored.UnknownKeys(), 1u);
}

// A timetable holds the same train under several tabs: for a card of this program's own, with
// its key, only a record under the same key is the same record.
TEST_F(VCardImportTest, OwnCardIsDuplicateOnlyUnderItsOwnKey) {
    // The one record stands under key 1. The first card asks for key 2 and is a new record, the
    // second asks for key 1 and is the same one, and the third brings no key of its own.
    const LineList file = {Cp932("1,青木 一郎,000-1,,,,")};
    const std::vector<VCard> cards = ReadVCards(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:青木 一郎\r\nTEL:000-1\r\n"
        "X-KANADEX-KEY:2\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:青木 一郎\r\nTEL:000-1\r\n"
        "X-KANADEX-KEY:1\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:青木;一郎;;;\r\nTEL:000-1\r\n"
        "X-PHONETIC-LAST-NAME:あおき\r\nEND:VCARD\r\n");
    const ImportPlan plan = PlanImport(cards, header_, header_.fields, "1", false, file);
    ASSERT_EQ(plan.cards.size(), 3u);
    EXPECT_EQ(plan.cards[0].line, Cp932("2,青木 一郎,000-1,,,,"));
    EXPECT_EQ(plan.cards[0].outcome, CardOutcome::New);
    EXPECT_EQ(plan.cards[1].outcome, CardOutcome::Duplicate);
    // Without a key of its own a card is the same contact under whatever key it would go.
    EXPECT_EQ(plan.cards[2].record.key, Cp932("あ"));
    EXPECT_EQ(plan.cards[2].outcome, CardOutcome::Duplicate);
}

// Who is the same person, and what an import makes of a card that is: the record of the file is
// the first line, the card's properties follow N (and its reading あ).
TEST_F(VCardImportTest, SamePersonIsKnownByUidOrByNameWithANumberOrAddress) {
    // The rules: a matching UID makes the same person whatever the name is; otherwise the name
    // must match and at least one number or address too. Names are compared without regard to kana
    // form, width or kind of blank, numbers without dashes, so 000-0000-0101 equals 00000000101,
    // and mail addresses without regard to case. Empty numbers match nothing. An update fills in
    // or replaces what the card brings and keeps the rest: the 000-1 of the renamed record stays
    // although the card has no number.
    const struct {
        const char* what;
        const char* record;
        const char* card;
        CardOutcome outcome;
        const char* line;  // the new line, or the record's line after the update
    } kCases[] = {
        {"same name, different mobile and mail", "さ,佐藤 健,,,sato1@example.jp,090-1,",
         "N:佐藤;健;;;\r\nTEL;TYPE=CELL:090-2\r\nEMAIL:sato2@example.jp", CardOutcome::New,
         "あ,佐藤 健,,,sato2@example.jp,090-2,"},
        {"same name, nothing at all", "さ,佐藤 健,,,,,", "N:佐藤;健;;;", CardOutcome::New,
         "あ,佐藤 健,,,,,"},
        {"same name, empty numbers never match", "さ,佐藤 健,,,,,", "N:佐藤;健;;;\r\nTEL:",
         CardOutcome::New, "あ,佐藤 健,,,,,"},
        {"the number written without dashes", "さ,佐藤 健,000-0000-0101,,,,",
         "N:佐藤;健;;;\r\nTEL:00000000101", CardOutcome::Duplicate, ""},
        {"the number in full width", "さ,佐藤 健,０００-０１,,,,", "N:佐藤;健;;;\r\nTEL:00001",
         CardOutcome::Duplicate, ""},
        {"a full-width blank in the name", "さ,佐藤 健,000-1,,,,",
         "N:佐藤　健;;;;\r\nTEL:0001", CardOutcome::Duplicate, ""},
        {"the name in katakana and half width", "さ,さとう けん,000-1,,,,",
         "N:ｻﾄｳ;ｹﾝ;;;\r\nTEL:000-1", CardOutcome::Duplicate, ""},
        {"the mail address in capitals", "さ,佐藤 健,,,Sato@Example.JP,,",
         "N:佐藤;健;;;\r\nEMAIL:sato@example.jp", CardOutcome::Duplicate, ""},
        {"a new mobile is an update", "さ,佐藤 健,000-1,,,,メモ",
         "N:佐藤;健;;;\r\nTEL:000-1\r\nTEL;TYPE=CELL:090-9", CardOutcome::Update,
         "さ,佐藤 健,000-1,,,090-9,メモ"},
        {"an update keeps the record's tab", "1,佐藤 健,000-1,,,,",
         "N:佐藤;健;;;\r\nTEL:000-1\r\nEMAIL:ken@example.jp", CardOutcome::Update,
         "1,佐藤 健,000-1,,ken@example.jp,,"},
        {"the record's UID, a new name", "さ,佐藤 健,000-1,,,,",
         "N:佐藤;健太;;;\r\nUID:kanadex-%UID%", CardOutcome::Update, "さ,佐藤 健太,000-1,,,,"},
        {"another UID, same name and number", "さ,佐藤 健,000-1,,,,",
         "N:佐藤;健;;;\r\nUID:phone-7\r\nTEL:000-1", CardOutcome::Duplicate, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const LineList file = {Cp932(c.record)};
        std::string card = c.card;
        // A record without a stored identity gets its UID from RecordUids, so it cannot be written
        // into the table. The 13 characters of the mark are replaced by the UID of the file's one
        // line, worked out with an empty store because PlanImport is given no store here either.
        if (const std::size_t at = card.find("kanadex-%UID%"); at != std::string::npos) {
            card.replace(at, 13, RecordUids(file, IdentityStore()).front());
        }
        const ImportPlan plan = PlanImport(
            ReadVCards("BEGIN:VCARD\r\nVERSION:3.0\r\n" + card +
                       "\r\nX-PHONETIC-LAST-NAME:あ\r\nEND:VCARD\r\n"),
            header_, header_.fields, "1", false, file);
        ASSERT_EQ(plan.cards.size(), 1u);
        EXPECT_EQ(plan.cards[0].outcome, c.outcome);
        if (c.outcome != CardOutcome::Duplicate) {
            EXPECT_EQ(plan.cards[0].line, Cp932(c.line));
        }
        if (c.outcome == CardOutcome::Update) {
            // An update carries the old line along with the new one, which tells which record it
            // replaces.
            EXPECT_EQ(plan.cards[0].before, file[0]);
        }
    }
}

// Two cards of one import with different UIDs are two people, whatever else they share; a card
// that is the same person as one before it adds nothing.
TEST_F(VCardImportTest, CardsOfOneImportAreComparedWithEachOther) {
    // The first two cards share name and number and differ in UID alone. The third has no UID, and
    // its 0001 equals 000-1 without the dash, so it is taken for a person already in the plan.
    const std::string twoUids =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:a\r\nN:佐藤;健;;;\r\nTEL:000-1\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:b\r\nN:佐藤;健;;;\r\nTEL:000-1\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:佐藤;健;;;\r\nTEL:0001\r\nEND:VCARD\r\n";
    const ImportPlan plan =
        PlanImport(ReadVCards(twoUids), header_, header_.fields, "1", false, SampleHeader());
    ASSERT_EQ(plan.cards.size(), 3u);
    EXPECT_EQ(plan.cards[0].outcome, CardOutcome::New);
    EXPECT_EQ(plan.cards[1].outcome, CardOutcome::New);
    EXPECT_EQ(plan.cards[2].outcome, CardOutcome::Duplicate);
}

// No record is written under a key no tab of its data file shows: in a file of named tabs the
// kana of a reading has no tab, nor has a key beyond the tabs in a file of kana rows.
TEST_F(VCardImportTest, CardsGoOnlyUnderKeysATabShows) {
    // The tabs are numbered in the order of their lines from 平日 as 1, so 上り is tab 6 and the
    // unknown key 2 used below is 休日.
    const LineList timetable = {Cp932("0,,発,着,行先,備考,メモ"), Cp932("0,平日"),
                                Cp932("0,休日"), Cp932("0,a"), Cp932("0,b"), Cp932("0,c"),
                                Cp932("0,上り")};
    const ContactsHeader named = ContactsHeaderFrom(timetable);
    // A key that no tab shows, be it from a reading or the card's own, gives way to the unknown
    // key 2. いとう therefore goes to 2 in the timetable and to い in the sample file.
    const struct {
        const char* what;
        const ContactsHeader* header;
        const char* card;
        const char* key;
    } kCases[] = {
        {"a reading in named tabs", &named, "N:いとう;;;;", "2"},
        {"an own key named tabs show", &named, "FN:x\r\nX-KANADEX-KEY:6", "6"},
        {"an own key of kana rows in named tabs", &named, "FN:x\r\nX-KANADEX-KEY:い", "2"},
        {"a reading in kana rows", &header_, "N:いとう;;;;", "い"},
        {"an own key beyond the groups in kana rows", &header_, "FN:x\r\nX-KANADEX-KEY:7", "2"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const ImportPlan plan = PlanImport(
            ReadVCards(std::string("BEGIN:VCARD\r\nVERSION:3.0\r\n") + c.card + "\r\nEND:VCARD\r\n"),
            *c.header, c.header->fields, "2", false, {});
        ASSERT_EQ(plan.cards.size(), 1u);
        EXPECT_EQ(GetField(plan.cards[0].line, 1), Cp932(c.key));
        // The record in the plan must carry the replaced key as well, not just the finished line.
        EXPECT_TRUE(c.header->ShowsKey(plan.cards[0].record.key));
    }
    // A number above the six named tabs still counts as shown in a file of named tabs. In a file
    // of kana rows 6 does not, and neither do 0, the mark of header lines, and ん.
    EXPECT_TRUE(named.ShowsKey("15"));
    EXPECT_FALSE(named.ShowsKey(Cp932("い")));
    EXPECT_FALSE(header_.ShowsKey("6"));
    EXPECT_FALSE(header_.ShowsKey("0"));
    EXPECT_FALSE(header_.ShowsKey(Cp932("ん")));
}

// Each new line goes where adding its record alone would put it, as if they were added one by one
// in collation order, also in a file that is not in order; and one undo takes them all out.
TEST_F(VCardImportTest, ImportPutsEveryLineWhereAddingItWould) {
    std::vector<VCard> cards;
    // The fixture no-reading.vcf is left out, because its 🎉 cannot be stored when the plan is made
    // with false.
    for (const char* fixture : {"phone-2.1-shift-jis.vcf", "android-2.1-utf-8.vcf",
                                "iphone-3.0.vcf", "rfc6350-4.0.vcf", "duplicates.vcf"}) {
        const std::vector<VCard> read = Cards(fixture);
        cards.insert(cards.end(), read.begin(), read.end());
    }
    const std::string inOrder = test::ReadBytes(std::string(KANADEX_SAMPLE_DIR) + "/tel.csv");
    LineList sample;
    {
        test::TempDir dir;
        test::WriteBytes(dir.File("tel.csv"), inOrder);
        LoadAllLines(dir.File("tel.csv"), sample);
    }
    LineList reversed;
    // Reading backwards puts the header lines last and the records in falling order, a file in
    // which a search that relies on sorted lines would go astray.
    for (auto it = sample.end(); it != sample.begin();) {
        reversed.push_back(*--it);
    }
    for (const LineList* start : {&sample, &reversed}) {
        SCOPED_TRACE(start == &sample ? "in order" : "out of order");
        test::TempDir dir;
        const std::string file = dir.File("book.csv");
        SaveAllLines(file, *start);
        const ImportPlan plan = PlanImport(cards, header_, header_.fields, "1", false, *start);

        // The expected file is built without ImportIntoFile: the new lines are sorted by
        // collation, then inserted one at a time. InsertPosition is asked again for each line
        // because the lines put in before it have moved the later positions.
        std::vector<std::string> fresh;
        for (const ImportCard& card : plan.cards) {
            if (card.outcome == CardOutcome::New) {
                fresh.push_back(card.line);
            }
        }
        ASSERT_EQ(fresh.size(), 6u);
        {
            std::sort(fresh.begin(), fresh.end(), [](const std::string& a, const std::string& b) {
                return AnsiCompareStr(a, b) < 0;
            });
        }
        LineList expected = *start;
        for (const std::string& line : fresh) {
            expected.insert(expected.begin() +
                                static_cast<std::ptrdiff_t>(InsertPosition(expected, line)),
                            line);
        }

        const AddedLines added = ImportIntoFile(file, plan, identities);
        LineList written;
        LoadAllLines(file, written);
        EXPECT_EQ(written, expected);
        ASSERT_EQ(added.positions.size(), 6u);
        for (std::size_t i = 0; i < added.positions.size(); ++i) {
            // The positions are those in the finished file, after the whole import, and not those
            // at the moment each line went in.
            EXPECT_EQ(written[added.positions[i]], added.lines[i]);
        }

        // The whole import is one step to take back.
        EditHistory history;
        // A single Undo must restore the starting lines, and nothing may be left to undo after it;
        // one step for each line would fail both checks.
        history.Record(added.step);
        ASSERT_TRUE(history.Undo(file));
        LineList undone;
        LoadAllLines(file, undone);
        EXPECT_EQ(undone, *start);
        EXPECT_FALSE(history.CanUndo());
    }
}

// The phones' exports imported a second time add and change nothing.
TEST_F(VCardImportTest, PhoneExportsImportedTwiceAddNothingTheSecondTime) {
    std::vector<VCard> cards;
    for (const char* fixture : {"phone-2.1-shift-jis.vcf", "android-2.1-utf-8.vcf",
                                "iphone-3.0.vcf", "rfc6350-4.0.vcf", "no-reading.vcf"}) {
        const std::vector<VCard> read = Cards(fixture);
        cards.insert(cards.end(), read.begin(), read.end());
    }
    test::TempDir dir;
    const std::string file = dir.File("book.csv");
    SaveAllLines(file, SampleHeader());
    // The first pass adds each card as a new line and the second adds none. The file is read again
    // for each pass, while the identities of the first pass are still in the store for the second.
    for (const std::size_t expected : {cards.size(), std::size_t{0}}) {
        LineList lines;
        LoadAllLines(file, lines);
        // With true, the card with the 🎉 is stored too. On the second pass it must still be known
        // as the same contact, although its line now holds 〓.
        const ImportPlan plan = PlanImport(cards, header_, header_.fields, "1", true, lines,
                                           identities);
        const AddedLines added = ImportIntoFile(file, plan, identities);
        EXPECT_EQ(added.lines.size(), expected);
        // This holds for the first pass as well: no card of these fixtures may update another
        // one's record.
        EXPECT_EQ(added.updated, 0u);
    }
}

TEST_F(VCardImportTest, ImportSkipsCardsWrittenMeanwhileAndWritesNothingWhenNothingIsNew) {
    test::TempDir dir;
    const std::string file = dir.File("book.csv");
    LineList lines = SampleHeader();
    SaveAllLines(file, lines);
    const ImportPlan plan =
        PlanImport(Cards("duplicates.vcf"), header_, header_.fields, "1", false, lines);
    // The sample header has no records, so the first two cards are both new here and the third
    // repeats one of them.
    ASSERT_EQ(plan.Count(CardOutcome::New), 2u);

    // Another program adds the first card's record before OK.
    lines.push_back(plan.cards[0].line);
    lines.push_back(plan.cards[1].line);
    SaveAllLines(file, lines);
    const std::string before = test::ReadBytes(file);
    // The plan still calls both cards new. ImportIntoFile has to compare them with the file as it
    // is now, or each would stand there twice.
    EXPECT_TRUE(ImportIntoFile(file, plan, identities).lines.empty());
    // With nothing left to add the bytes stay the same, those of the header included.
    EXPECT_EQ(test::ReadBytes(file), before);
}

// Each step of an import, cancelled, stops with WorkCancelled and leaves the file and the
// identities as they were; the save commits as it begins to write, and a cancel then is too late.
TEST_F(VCardImportTest, CancelledImportChangesNothingAndTheSaveCommitsAsItWrites) {
    test::TempDir dir;
    const std::string file = dir.File("book.csv");
    SaveAllLines(file, SampleHeader());
    const std::string before = test::ReadBytes(file);
    const ImportPlan plan =
        PlanImport(Cards("duplicates.vcf"), header_, header_.fields, "1", false, SampleHeader());
    ASSERT_GT(plan.Count(CardOutcome::New), 0u);
    // The three steps are the ones an import goes through: reading the files, making the plan and
    // saving it. Each takes a WorkProgress that can be cancelled from outside.
    const struct {
        const char* step;
        std::function<void(WorkProgress&)> run;
    } kSteps[] = {
        {"read", [&](WorkProgress& p) { ReadVCardFiles({FixturePath("duplicates.vcf")}, &p); }},
        {"plan",
         [&](WorkProgress& p) {
             PlanImport(Cards("duplicates.vcf"), header_, header_.fields, "1", false,
                        SampleHeader(), identities, nullptr, &p);
         }},
        {"save", [&](WorkProgress& p) { ImportIntoFile(file, plan, identities, &p); }},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.step);
        WorkProgress progress;
        // The cancel comes before the step starts, and Cancel returns true because nothing has
        // been committed yet. The step has to notice it by itself and throw.
        ASSERT_TRUE(progress.Cancel());
        EXPECT_THROW(step.run(progress), WorkCancelled);
        EXPECT_EQ(test::ReadBytes(file), before);
        EXPECT_TRUE(identities.empty());
    }

    WorkProgress planning;
    const std::vector<VCard> cards = Cards("duplicates.vcf");
    PlanImport(cards, header_, header_.fields, "1", false, SampleHeader(), identities, nullptr,
               &planning);
    // Progress is counted in cards, so the total is the number of cards given to the plan.
    EXPECT_EQ(planning.Total(), cards.size());

    WorkProgress saving;
    // The plan whose save was cancelled above is used again: a cancelled import leaves it fit for
    // another try.
    EXPECT_EQ(ImportIntoFile(file, plan, identities, &saving).lines.size(),
              plan.Count(CardOutcome::New));
    EXPECT_TRUE(saving.Committed());
    // Once the save has committed, Cancel returns false, so a caller can tell that the file was
    // written after all.
    EXPECT_FALSE(saving.Cancel());
    EXPECT_NE(test::ReadBytes(file), before);
}

// Shift-JIS lines added to a file saved as UTF-8 would mix two encodings in one file.
TEST_F(VCardImportTest, ImportWritesNothingIntoAUtf8DataFile) {
    test::TempDir dir;
    const std::string file = dir.File("book.csv");
    const std::string utf8 = "0,あ,電話,FAX,メール,携帯,メモ\r\nあ,青木 一郎,,,,,\r\n";
    test::WriteBytes(file, utf8);
    // The plan is made from the sample header and not from this file, so it shows nothing wrong.
    // ImportIntoFile has to find the encoding out from the file before it writes.
    const ImportPlan plan =
        PlanImport(Cards("duplicates.vcf"), header_, header_.fields, "1", false, SampleHeader());
    ASSERT_GT(plan.Count(CardOutcome::New), 0u);
    EXPECT_THROW(ImportIntoFile(file, plan, identities), EInOutError);
    EXPECT_EQ(test::ReadBytes(file), utf8);
}

TEST_F(VCardImportTest, FolderStandsForItsVCardFilesInNameOrder) {
    test::TempDir dir;
    // The ending is matched without regard to case, and notes.txt is passed over without an error.
    // a.vcf is written second but read first, so the order comes from the names.
    test::WriteBytes(dir.File("b.VCF"), test::ReadBytes(FixturePath("rfc6350-4.0.vcf")));
    test::WriteBytes(dir.File("a.vcf"), test::ReadBytes(FixturePath("no-reading.vcf")));
    test::WriteBytes(dir.File("notes.txt"), "not a card");
    const std::vector<VCard> cards = ReadVCardFiles({dir.path()});
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].Find("FN")->value, "John Smith");
    EXPECT_EQ(cards[1].Find("FN")->value, "朴 雪");

    // One damaged file stops the whole folder, and the two good files before it yield no cards.
    // The message names the file and the line where the open card begins.
    test::WriteBytes(dir.File("c.vcf"), "BEGIN:VCARD\r\n");
    try {
        ReadVCardFiles({dir.path()});
        ADD_FAILURE() << "read";
    } catch (const VCardError& error) {
        EXPECT_EQ(std::string(error.what()), dir.File("c.vcf") + ": 1 行目: END:VCARD のない vCard です。何も読み込んでいません。その行を直すか、連絡先を書き出し直してからもう一度読み込んでください");
    }
    // A file that is not there is reported as a file error, while content that cannot be used is a
    // VCardError.
    EXPECT_THROW(ReadVCardFiles({dir.File("missing.vcf")}), EInOutError);
}

// What the user is told about a file that is no vCard, or holds no contact.
TEST(VCardFilesTest, FilesThatAreNoVCardsSaySo) {
    // Bytes that are no vCard text and files without a contact get different messages: a lone byte
    // order mark with blank lines counts as empty, not as a wrong kind of file. The two literals
    // with NUL bytes carry their lengths, 16 and 21, since they would otherwise end at the first
    // NUL.
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } kCases[] = {
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "vCard (.vcf) のファイルではありません"},
        {"a spreadsheet", "name,phone\r\nAoki,000-1\r\n", "vCard (.vcf) のファイルではありません"},
        {"a card with a NUL byte", std::string("BEGIN:VCARD\r\nFN:a\0b\r\n", 21),
         "vCard (.vcf) のファイルではありません"},
        {"nothing", "", "連絡先が一つもありません"},
        {"blank lines", "\xEF\xBB\xBF\r\n  \r\n", "連絡先が一つもありません"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        test::WriteBytes(dir.File("in.vcf"), c.bytes);
        try {
            ReadVCardFiles({dir.File("in.vcf")});
            ADD_FAILURE() << "read";
        } catch (const VCardError& error) {
            // The whole message is compared, so the path has to stand in front of the text; with
            // several files chosen it tells which one is meant.
            EXPECT_EQ(std::string(error.what()), dir.File("in.vcf") + ": " + c.message);
        }
    }
}

}  // namespace
}  // namespace kanadex
