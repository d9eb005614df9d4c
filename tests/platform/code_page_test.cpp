#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>
#include <string>
#include <vector>

namespace kanadex {
namespace {

struct CharacterPair {
    const char* cp932;
    const char* utf8;
};

// Characters whose code in Microsoft's table differs from plain Shift-JIS or from other tables,
// and the double-byte characters whose second byte is 0x5C.
constexpr CharacterPair kRoundTrips[] = {
    {"\x82\xa0", "あ"},
    {"\x95\x5c", "表"},
    {"\x83\x5c", "ソ"},
    {"\x5c", "\\"},
    {"\x7e", "~"},
    {"\x81\x60", "\uff5e"},
    {"\x81\x7c", "\uff0d"},
    {"\x81\x5f", "\uff3c"},
    {"\x81\x91", "\uffe0"},
    {"\x81\xca", "\uffe2"},
    {"\x87\x40", "①"},
    {"\x87\x54", "Ⅰ"},
    {"\xfb\xfc", "髙"},
    {"\xfa\x40", "ⅰ"},
    {"\xb1", "\uff71"},
    {"A\x82\xa0"
     "b",
     "Aあb"},
    {"", ""},
};

TEST(CodePageTest, CharactersRoundTrip) {
    for (const CharacterPair& pair : kRoundTrips) {
        SCOPED_TRACE(pair.utf8);
        EXPECT_EQ(Cp932ToUtf8(pair.cp932), pair.utf8);
        const Cp932Encoding encoded = Utf8ToCp932(pair.utf8);
        EXPECT_EQ(encoded.bytes, pair.cp932);
        EXPECT_TRUE(encoded.unmappable.empty());
    }
}

// Several codes decode to one character; encoding picks the one Microsoft's table names.
TEST(CodePageTest, DuplicateCodesEncodeToTheCanonicalOne) {
    constexpr struct {
        const char* stored;
        const char* canonical;
    } kCases[] = {
        {"\x87\x90", "\x81\xe0"},  // NEC row 13 "≒"
        {"\x87\x9a", "\x81\xe6"},  // NEC row 13 "∵"
        {"\xed\x40", "\xfa\x5c"},  // NEC-selected IBM extension "纊"
        {"\xee\xf9", "\x81\xca"},  // NEC-selected IBM extension "￢"
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.stored);
        const std::string text = Cp932ToUtf8(c.stored);
        EXPECT_EQ(Cp932ToUtf8(c.canonical), text);
        EXPECT_EQ(Utf8ToCp932(text).bytes, c.canonical);
    }
}

TEST(CodePageTest, InvalidBytesDecodeToReplacementCharacter) {
    constexpr CharacterPair kCases[] = {
        {"\x82", "\ufffd"},      // lead byte at the end
        {"\x82 a", "\ufffd a"},  // a blank is no second byte and is kept
        {"\x85\x40", "\ufffd"},  // unassigned double-byte code
        {"a\x80"
         "b",
         "a\ufffd"
         "b"},  // undefined single bytes
        {"\xa0\xfd\xfe\xff", "\ufffd\ufffd\ufffd\ufffd"},
        // Among valid characters in one run: each bad sequence gives one U+FFFD and the
        // characters around it decode as they do alone.
        {"\x88\x9f\x80\xb1\x88\x9f", "亜\ufffdｱ亜"},
        {"\x88\x9f\x85\x40\x88\x9f", "亜\ufffd亜"},  // an unassigned code takes both its bytes
        {"\x88\x9f\x82\x5c\x88\x9f", "亜\ufffd亜"},  // even with a second byte of 0x5C
        {"\x88\x9f\x82\xfd\x88\x9f", "亜\ufffd\ufffd亜"},
        {"\x88\x9f\x82\x7f", "亜\ufffd\x7f"},
        {"\xb1\xa0\xb1\x88\x9f\x82", "ｱ\ufffdｱ亜\ufffd"},
        {"\x82\x82\xa0", "ｂ\ufffd"},  // a first byte pairs with the byte after it
    };
    for (const CharacterPair& c : kCases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
    }
}

TEST(CodePageTest, EncodingReportsEachUnmappableCharacterInOrder) {
    const Cp932Encoding encoded = Utf8ToCp932("aé表€\u301c😀b");
    EXPECT_EQ(encoded.bytes,
              "a\x95\x5c"
              "b");
    EXPECT_EQ(encoded.unmappable, (std::vector<char32_t>{U'é', U'€', U'\u301c', U'😀'}));
}

TEST(CodePageTest, InvalidUtf8IsReportedAsUnmappable) {
    const Cp932Encoding encoded = Utf8ToCp932(
        "a\xff"
        "b");
    EXPECT_EQ(encoded.bytes, "ab");
    EXPECT_EQ(encoded.unmappable, std::vector<char32_t>{U'\ufffd'});
}

// glibc's CP932 is Microsoft's table; a sequence it refuses must show as U+FFFD.
class ReferenceTable {
public:
    ReferenceTable() : cd_(iconv_open("UTF-16LE", "CP932")) {}
    ~ReferenceTable() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(cd_);
        }
    }
    bool available() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Nothing when the table has no character for the bytes.
    std::optional<std::u16string> Decode(std::string bytes) const {
        char16_t out[8];
        char* in = bytes.data();
        std::size_t inLeft = bytes.size();
        char* outPos = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &in, &inLeft, &outPos, &outLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        return std::u16string(out, (sizeof out - outLeft) / 2);
    }

private:
    iconv_t cd_;
};

// Each code alone, then each first byte's codes side by side in one run, as names hold them:
// once with the codes the table refuses among them and once with the valid codes only.
TEST(CodePageTest, EveryByteAndPairDecodesAsMicrosoftsTable) {
    const ReferenceTable reference;
    ASSERT_TRUE(reference.available()) << "glibc has no CP932 table";
    // What the bytes decode to alone, U+FFFD where the table refuses them.
    const auto check = [&](const std::string& bytes) {
        const std::u16string decoded = Cp932ToUtf16(bytes);
        if (const auto expected = reference.Decode(bytes)) {
            EXPECT_EQ(decoded, *expected) << testing::PrintToString(bytes);
            return *expected;
        }
        EXPECT_EQ(decoded.substr(0, 1), u"\ufffd") << testing::PrintToString(bytes);
        return std::u16string(u"\ufffd");
    };
    for (int b = 0; b < 0x100; ++b) {
        check(std::string(1, static_cast<char>(b)));
    }
    for (int lead = 0x81; lead <= 0xfc; ++lead) {
        if (!IsCp932LeadByte(static_cast<char>(lead))) {
            continue;
        }
        std::string row;
        std::u16string rowExpected;
        std::string validRow;
        std::u16string validRowExpected;
        for (int trail = 0x40; trail <= 0xfc; ++trail) {
            const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string alone = check(pair);
            // 0x7F is no second byte: it would end the run.
            if (trail == 0x7f) {
                continue;
            }
            row += pair;
            rowExpected += alone;
            if (alone != u"\ufffd") {
                validRow += pair;
                validRowExpected += alone;
            }
        }
        EXPECT_EQ(Cp932ToUtf16(row), rowExpected) << lead;
        EXPECT_EQ(Cp932ToUtf16(validRow), validRowExpected) << lead;
    }
}

TEST(CodePageTest, ControlCodesKeepTheirValuesBothWays) {
    for (const char byte : {'\x1a', '\x1c', '\x7f', '\t', '\0'}) {
        SCOPED_TRACE(static_cast<int>(byte));
        const std::string bytes(1, byte);
        EXPECT_EQ(Cp932ToUtf16(bytes), std::u16string(1, static_cast<char16_t>(byte)));
        EXPECT_EQ(Utf16ToCp932(std::u16string(1, static_cast<char16_t>(byte))).bytes, bytes);
    }
}

// Typed text takes Windows' codes for the JIS forms; paths never do, since the stored code would
// decode to another character and so name another file.
TEST(CodePageTest, TypedJisFormsTakeWindowsCodes) {
    constexpr struct {
        char16_t typed;
        const char* stored;
    } kCases[] = {
        {u'\u301c', "\x81\x60"}, {u'\u2016', "\x81\x61"}, {u'\u2212', "\x81\x7c"},
        {u'\u00a2', "\x81\x91"}, {u'\u00a3', "\x81\x92"}, {u'\u00ac', "\x81\xca"},
        {u'\u2014', "\x81\x5c"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.typed));
        const std::u16string text = std::u16string(u"a") + c.typed + u"\u8868";
        const Cp932Encoding typed = TypedTextToCp932(text);
        EXPECT_EQ(typed.bytes, std::string("a") + c.stored + "\x95\x5c");
        EXPECT_TRUE(typed.unmappable.empty());
        EXPECT_EQ(Utf16ToCp932(text).unmappable, std::vector<char32_t>{c.typed});
    }
    const Cp932Encoding others = TypedTextToCp932(u"\u00a5\u203e\U0001f600");
    EXPECT_EQ(others.bytes, "");
    EXPECT_EQ(others.unmappable, (std::vector<char32_t>{U'\u00a5', U'\u203e', U'\U0001f600'}));
}

}  // namespace
}  // namespace kanadex
