#include "platform/code_page.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kanadex
