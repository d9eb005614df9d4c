/*
 * Feeds vCard bytes to ReadVCards and checks the cards that come back, or the error that refuses
 * them. The first tests read stored sample cards through Fixture; the later ones build their bytes
 * in place, so that line ends, character sets and lengths are under the test's control. Values are
 * compared as UTF-8 text, whatever character set the card was in, mostly through TextOf. Tests
 * assert the number of cards before they index into the vector.
 */
#include "contacts_core/vcard_reader.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kanadex {
namespace {

// The bytes reach the reader undecoded, because character set and line ends are part of what is
// tested. KANADEX_VCARD_DIR must be a string literal or other string set by the build.
std::string Fixture(const std::string& name) {
    return test::ReadBytes(std::string(KANADEX_VCARD_DIR) + "/" + name);
}

// A property the card lacks gives "(none)", so that a missing property and one with an empty value
// fail differently and no null pointer is followed.
std::string TextOf(const VCard& card, std::string_view name) {
    const VCardProperty* property = card.Find(name);
    return property ? VCardText(*property) : "(none)";
}

TEST(VCardReaderTest, FeaturePhoneCardInQuotedPrintableShiftJis) {
    const std::vector<VCard> cards = ReadVCards(Fixture("phone-2.1-shift-jis.vcf"));
    ASSERT_EQ(cards.size(), 1u);
    const VCard& card = cards[0];
    EXPECT_EQ(card.version, "2.1");
    // Empty components keep their places: the name fills two of the five, and the last three still
    // come back as empty strings.
    EXPECT_EQ(VCardComponents(*card.Find("N")),
              (std::vector<std::string>{"佐藤", "太郎", "", "", ""}));
    const VCardProperty* sound = card.Find("SOUND");
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->HasType("X-IRMC-N"));
    // The half-width kana stay half-width; the reader changes the character set but does not widen
    // them.
    EXPECT_EQ(VCardComponents(*sound)[0], "ｻﾄｳ");
    const std::vector<const VCardProperty*> tels = card.All("TEL");
    // The pointers are taken by position below, so both their number and their order in the result
    // matter.
    ASSERT_EQ(tels.size(), 2u);
    EXPECT_TRUE(tels[0]->HasType("HOME"));
    EXPECT_TRUE(tels[0]->HasType("VOICE"));
    EXPECT_TRUE(tels[1]->HasType("CELL"));
    EXPECT_EQ(TextOf(card, "NOTE"), "高校の友人");
}

TEST(VCardReaderTest, AndroidCardInQuotedPrintableUtf8WithSoftLineBreaks) {
    const std::vector<VCard> cards = ReadVCards(Fixture("android-2.1-utf-8.vcf"));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(TextOf(cards[0], "X-PHONETIC-LAST-NAME"), "ごとう");
    EXPECT_EQ(TextOf(cards[0], "FN"), "後藤 花子");
    // Soft line breaks must vanish without a trace: neither the equals sign nor the line end may
    // stay in the text.
    EXPECT_EQ(TextOf(cards[0], "NOTE"), "料理教室の先生です。毎週木曜日の夜に教室があります。");
    EXPECT_EQ(TextOf(cards[0], "EMAIL"), "goto@example.jp");
}

TEST(VCardReaderTest, IphoneFileWithMarkLineFeedsGroupsAndFolding) {
    const std::vector<VCard> cards = ReadVCards(Fixture("iphone-3.0.vcf"));
    ASSERT_EQ(cards.size(), 2u);
    const VCard& card = cards[0];
    EXPECT_EQ(card.version, "3.0");
    EXPECT_EQ(TextOf(card, "EMAIL"), "ichiro@example.jp");  // item1.EMAIL
    EXPECT_TRUE(card.Find("EMAIL")->HasType("PREF"));
    // The value is longer than 75 octets, so it comes back whole only when its folded lines are
    // joined with nothing between them.
    EXPECT_EQ(TextOf(card, "NOTE"),
              "長い備考の行は七十五オクテットで折り返されるので、読むときはつなぎ直さなければなりません。");
    // The first two components are empty but must be kept, or the street would move from index 2
    // to index 0.
    EXPECT_EQ(VCardComponents(*card.Find("ADR")),
              (std::vector<std::string>{"", "", "千代田1-1", "千代田区", "東京都", "100-0001",
                                        "日本"}));
    EXPECT_EQ(TextOf(cards[1], "FN"), "ヴァイオリン教室");
    // The number counts lines from the start of the file, beginning at 1, and not from the end of
    // the card before.
    EXPECT_EQ(cards[1].firstLine, 21);
}

TEST(VCardReaderTest, Rfc6350CardWithQuotedParameter) {
    const std::vector<VCard> cards = ReadVCards(Fixture("rfc6350-4.0.vcf"));
    ASSERT_EQ(cards.size(), 1u);
    const VCardProperty* n = cards[0].Find("N");
    // The comma stands inside the quoted parameter, so it belongs to the value and does not split
    // it; the quotes themselves are dropped.
    EXPECT_EQ(n->Parameter("SORT-AS"), "ぱく,ゆき");
    const VCardProperty* tel = cards[0].Find("TEL");
    EXPECT_TRUE(tel->HasType("VOICE"));
    EXPECT_TRUE(tel->HasType("HOME"));
    // The value is a URI and comes back with its "tel:" scheme; taking that off is left to the
    // caller.
    EXPECT_EQ(VCardText(*tel), "tel:+81-3-4444-5555");
}

TEST(VCardReaderTest, LineEndsAndByteOrderMarkReadAlike) {
    // The NOTE is folded: the line end and the one blank after it are dropped, so "a" and "b" read
    // as "ab".
    const std::string card = "BEGIN:VCARD\nVERSION:3.0\nFN:森 花\nNOTE:a\n b\nEND:VCARD\n";
    std::string crlf;
    for (const char c : card) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    // Four forms of one card: line feeds, CR LF, a UTF-8 byte order mark in front, and CR LF
    // without the last two bytes, so that END:VCARD is closed by the end of the file alone.
    for (const std::string& bytes : {card, crlf, "\xEF\xBB\xBF" + card, crlf.substr(0, crlf.size() - 2)}) {
        SCOPED_TRACE(bytes);
        const std::vector<VCard> cards = ReadVCards(bytes);
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(TextOf(cards[0], "FN"), "森 花");
        EXPECT_EQ(TextOf(cards[0], "NOTE"), "ab");
    }
}

TEST(VCardReaderTest, EscapesAndCharacterSets) {
    // Each card string is only the middle of a card, and note is what its NOTE must read as. The
    // version decides about backslashes: 3.0 turns both \n and \N into a line break, while 2.1
    // leaves C:\new\x as it is. In the photo case the blank line ends the base64, and the NOTE
    // after it must still be found.
    const struct {
        const char* what;
        std::string card;
        std::string note;
    } kCases[] = {
        {"3.0 escapes", "VERSION:3.0\r\nNOTE:a\\, b\\; c\\\\d\\ne\\Nf", "a, b; c\\d\ne\nf"},
        {"2.1 keeps backslashes", "VERSION:2.1\r\nNOTE:C:\\new\\x", "C:\\new\\x"},
        {"2.1 quoted-printable line break", "VERSION:2.1\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=0D=0Ab",
         "a\r\nb"},
        {"bare 2.1 encoding", "VERSION:2.1\r\nNOTE;QUOTED-PRINTABLE:=41", "A"},
        {"Shift_JIS without CHARSET", "VERSION:2.1\r\nNOTE:\x8d\xb2\x93\xa1", "佐藤"},
        {"UTF-8 without CHARSET", "VERSION:3.0\r\nNOTE:佐藤", "佐藤"},
        {"CHARSET=Shift_JIS raw", "VERSION:2.1\r\nNOTE;CHARSET=Shift_JIS:\x8d\xb2\x93\xa1", "佐藤"},
        {"ISO-8859-1", "VERSION:2.1\r\nNOTE;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:=E9",
         "é"},
        {"photo skipped", "VERSION:2.1\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/\r\n  AAAA\r\n\r\nNOTE:x",
         "x"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::vector<VCard> cards =
            ReadVCards("BEGIN:VCARD\r\n" + c.card + "\r\nEND:VCARD\r\n");
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(TextOf(cards[0], "NOTE"), c.note);
    }
}

// A malformed file is refused with the line that is wrong, and what is wrong where a hostile or
// odd file holds it: an encoding the reader does not read, a control character in a value (not "a
// character Shift-JIS lacks"), a value line longer than a field or a memo line can show, base64
// that is none.
TEST(VCardReaderTest, MalformedFilesAreRefusedWithTheLine) {
    const auto card = [](const std::string& lines) {
        return "BEGIN:VCARD\r\n" + lines + "\r\nEND:VCARD\r\n";
    };
    // Widens ASCII text to UTF-16 or UTF-32 by padding with zero bytes. With width 2, "B" becomes
    // 42 00, or 00 42 when bigEndian; with width 4 it has three zero bytes. It works byte by byte,
    // so it would be wrong for text beyond ASCII.
    const auto wide = [](std::string_view text, int width, bool bigEndian) {
        std::string bytes;
        for (const char c : text) {
            std::string unit(static_cast<std::size_t>(width), '\0');
            unit[bigEndian ? unit.size() - 1 : 0] = c;
            bytes += unit;
        }
        return bytes;
    };
    const std::string text = card("VERSION:3.0\r\nFN:a");
    // These two messages carry no line number, since the encoding of the whole file is refused.
    const std::string utf16 =
        "UTF-16 で保存されたファイルです。UTF-8 か Shift-JIS の vCard だけを読めます";
    const std::string utf32 =
        "UTF-32 で保存されたファイルです。UTF-8 か Shift-JIS の vCard だけを読めます";
    const struct {
        const char* what;
        std::string bytes;
        std::string start;  // of the message
    } kCases[] = {
        {"text before a card", "hello\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD\r\n", "1 行目"},
        {"no end", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:a\r\n", "1 行目"},
        {"card in a card", "BEGIN:VCARD\r\nVERSION:3.0\r\nBEGIN:VCARD\r\n", "3 行目"},
        {"no version", "BEGIN:VCARD\r\nFN:a\r\nEND:VCARD\r\n", "1 行目"},
        {"unknown version", "BEGIN:VCARD\r\nVERSION:5.0\r\nEND:VCARD\r\n", "2 行目"},
        {"unknown charset", "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=EUC-JP:a\r\nEND:VCARD\r\n",
         "3 行目"},
        {"bad quoted-printable",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:=G1\r\nEND:VCARD\r\n",
         "3 行目"},
        {"line without colon", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN\r\nEND:VCARD\r\n", "3 行目"},
        {"UTF-8 that is not",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN;CHARSET=UTF-8:\xff\r\nEND:VCARD\r\n", "3 行目"},
        {"end of another thing", "BEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCALENDAR\r\n", "3 行目"},
        {"UTF-16 with its mark", "\xFF\xFE" + wide(text, 2, false), utf16},
        {"UTF-16 big-endian without a mark", wide(text, 2, true), utf16},
        {"UTF-32", wide(text, 4, false), utf32},
        {"UTF-32 big-endian", wide(text, 4, true), utf32},
        {"NUL in quoted-printable", card("VERSION:2.1\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=00b"),
         "3 行目: NOTE の値に制御文字 U+0000 があります (1 行目からの vCard)"},
        {"Ctrl-Z in a name", card("VERSION:3.0\r\nFN:a\x1A b"),
         "3 行目: FN の値に制御文字 U+001A があります (1 行目からの vCard)"},
        {"a name too long", card("VERSION:3.0\r\nN:" + std::string(4097, 'n')),
         "3 行目: N の値が 4096 バイトを超えています (1 行目からの vCard)"},
        {"a memo line too long",
         card("VERSION:3.0\r\nFN:a\r\nNOTE:short\\n" + std::string(4097, 'm') + "\\nshort"),
         "4 行目: NOTE の値が 4096 バイトを超えています (1 行目からの vCard)"},
        {"base64 that is none", card("VERSION:3.0\r\nPHOTO;ENCODING=b:@@@@"),
         "3 行目: BASE64 の値が正しくありません"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        try {
            ReadVCards(c.bytes);
            // Reached only when nothing was thrown; without it, a malformed file that was accepted
            // would pass unnoticed.
            ADD_FAILURE() << "read";
        } catch (const VCardError& error) {
            // Only the start is compared, so cases that give just the line number leave the rest
            // of the wording free.
            EXPECT_TRUE(std::string(error.what()).starts_with(c.start)) << error.what();
        }
    }
}

// The limits leave what a card commonly holds: lines of a memo each as long as a line may be, a
// tab, a photo of any size, text in base64.
TEST(VCardReaderTest, WhatIsWithinTheLimitsIsRead) {
    const std::string line(4096, 'm');
    // The NOTE has two lines of exactly 4096 bytes, 8193 with the break, so the limit holds for a
    // line and not for the whole value. The photo's 20000 digits are a multiple of four, hence
    // valid base64 without padding, and pass although they exceed 4096.
    const std::vector<VCard> cards =
        ReadVCards("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:a\tb\r\nNOTE:" + line + "\\n" + line +
                   "\r\nPHOTO;ENCODING=b:" + std::string(20000, 'A') +
                   "\r\nTITLE;ENCODING=b:44GC\r\nEND:VCARD\r\n");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(TextOf(cards[0], "FN"), "a\tb");
    EXPECT_EQ(TextOf(cards[0], "NOTE"), line + "\n" + line);
    // The four base64 digits stand for the three bytes E3 81 82, which are then read as UTF-8.
    EXPECT_EQ(TextOf(cards[0], "TITLE"), "あ");
}

TEST(VCardReaderTest, EmptyFileHasNoCards) {
    EXPECT_TRUE(ReadVCards("").empty());
    // Blank lines alone are no error, unlike other text before a card, which is refused.
    EXPECT_TRUE(ReadVCards("\r\n\r\n").empty());
}

}  // namespace
}  // namespace kanadex
