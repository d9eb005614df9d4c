/*
 * Checks how a record's line is cut into numbered fields and joined again, and how its memo field
 * is split into lines at the BR tag and joined back. The early tests take each function alone,
 * with Shift-JIS text whose second bytes look like ASCII. The last one chains them all, taking a
 * line apart and composing it anew, to show which lines survive the round trip byte for byte and
 * which come back changed.
 */
#include "records/record_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kanadex {
namespace {

// Shift-JIS bytes: 表 and ソ have the second byte 0x5C ("\"), Ｃ has "b" (0x62).
constexpr std::string_view kA = "\x82\xA0";                                    // あ
// Hex escapes fix the Shift-JIS bytes whatever encoding the source is compiled in.
constexpr std::string_view kYamada = "\x8E\x52\x93\x63";                       // 山田
constexpr std::string_view kTaro = "\x91\xBE\x98\x59";                         // 太郎
constexpr std::string_view kHyoSo = "\x95\x5C\x83\x5C";                        // 表ソ
constexpr std::string_view kFullWidthC = "\x82\x62";                           // Ｃ
constexpr std::string_view kFullWidthBr = "\x81\x83\x82\x82\x82\x92\x81\x84";  // ＜ｂｒ＞

// Joins its parts from left to right. Each goes through a string_view, so literals and the
// constants above can be mixed, where adding two literals with + would not compile.
template <typename... Parts>
std::string Str(const Parts&... parts) {
    std::string joined;
    (joined.append(std::string_view(parts)), ...);
    return joined;
}

TEST(RecordLineTest, GetFieldCutsAtCommasAndRepeatsTheLastField) {
    struct Case {
        std::string line;
        std::vector<int> numbers;
        std::string field;
    };
    // A number past the last field gives the last field again, even an empty one: "a,b," has an
    // empty third field, so 5 gives "", while "a,b,c" gives "c" for 5.
    const Case cases[] = {
        {"", {1, 2, 7}, ""},
        {"abc", {1, 2, 7}, "abc"},
        {"a,,c", {1}, "a"},
        {"a,,c", {2}, ""},
        {"a,,c", {3, 4}, "c"},
        {"a,b,", {3, 5}, ""},
        {"a,b,c", {5}, "c"},
        {",x", {1}, ""},
        {Str(kA, ",Name"), {1}, std::string(kA)},
        {Str(kA, ",Name"), {2, 3, 4, 5, 6, 7}, "Name"},
        // Numbers below 1 never match a counted field.
        {"a,b,c", {0, -1}, "c"},
        // Text after a seventh comma only shows as field 8 and later.
        {"k,n,1,2,3,4,memo,more", {7}, "memo"},
        {"k,n,1,2,3,4,memo,more", {8, 9}, "more"},
        // Nothing is trimmed, and second bytes such as 0x5C are plain bytes.
        {Str(" ", kA, " , x "), {1}, Str(" ", kA, " ")},
        {Str(kHyoSo, ",", kHyoSo), {2}, std::string(kHyoSo)},
    };
    for (const Case& c : cases) {
        for (const int n : c.numbers) {
            SCOPED_TRACE("line \"" + c.line + "\", n " + std::to_string(n));
            EXPECT_EQ(GetField(c.line, n), c.field);
        }
    }
}

TEST(RecordLineTest, ComposeLineJoinsSevenValuesWithoutLookingAtThem) {
    // Empty values still get their commas: seven values always make six, which keeps the later
    // fields at their numbers.
    EXPECT_EQ(ComposeLine(kA, "N", "", "", "", "", ""), Str(kA, ",N,,,,,"));
    EXPECT_EQ(ComposeLine("1", "n", "t", "f", "m", "k", "a<br>b"), "1,n,t,f,m,k,a<br>b");
}

TEST(RecordLineTest, CommaInsideANameShiftsTheLaterFields) {
    // The comma in the name makes eight fields of seven values: the name's second half becomes
    // field 3, tel moves to 4, mobile to 7, and the memo to 8, out of reach of a reader that asks
    // for field 7.
    const std::string line =
        ComposeLine(kA, Str(kYamada, ",", kTaro), "tel", "fax", "mail", "mobile", "memo");
    EXPECT_EQ(GetField(line, 2), kYamada);
    EXPECT_EQ(GetField(line, 3), kTaro);
    EXPECT_EQ(GetField(line, 6), "mail");
    EXPECT_EQ(GetField(line, 7), "mobile");
}

TEST(RecordLineTest, MemoLinesSplitAtTheTagInAnyAsciiCase) {
    struct Case {
        std::string field;
        std::vector<std::string> lines;
    };
    // The number of lines is one more than the number of tags, so an empty field is one empty
    // line, and a tag at either end leaves an empty line there.
    const Case cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"a<BR>b<br>c<Br>d<bR>e", {"a", "b", "c", "d", "e"}},
        {"a<BR>", {"a", ""}},
        {"<BR>", {"", ""}},
        {"a<BR><BR>c", {"a", "", "c"}},
        {"<<BR>>", {"<", ">"}},
        // Not tags: full-width, a blank inside, a letter too many, cut short at the end.
        {Str("a", kFullWidthBr, "b"), {Str("a", kFullWidthBr, "b")}},
        {"a<br >b", {"a<br >b"}},
        {"a<BRr>b", {"a<BRr>b"}},
        {"a<BR", {"a<BR"}},
        {Str("<", kFullWidthC, "r>"), {Str("<", kFullWidthC, "r>")}},
        {Str(kHyoSo, "<br>", kYamada), {std::string(kHyoSo), std::string(kYamada)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("field \"" + c.field + "\"");
        EXPECT_EQ(MemoLinesFromField(c.field), c.lines);
    }
}

TEST(RecordLineTest, MemoFieldJoinsLinesWithCapitalTags) {
    struct Case {
        std::vector<std::string> lines;
        std::string field;
    };
    // No lines and one empty line both give an empty field, so splitting it again yields one empty
    // line in either case. Two empty lines need one tag between them. The long line shows that
    // nothing is cut or wrapped.
    const Case cases[] = {
        {{}, ""},
        {{""}, ""},
        {{"", ""}, "<BR>"},
        {{"a", ""}, "a<BR>"},
        {{"a", "", "c"}, "a<BR><BR>c"},
        {{std::string(5000, 'x')}, std::string(5000, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("field \"" + c.field + "\"");
        EXPECT_EQ(MemoFieldFromLines(c.lines), c.field);
    }
}

// Editing finds a stored line by composing it again from the fields and memo lines it shows.
std::string Recompose(std::string_view line) {
    // Only the memo is split and joined on the way; the other six fields pass through as GetField
    // returns them.
    return ComposeLine(GetField(line, 1), GetField(line, 2), GetField(line, 3), GetField(line, 4),
                       GetField(line, 5), GetField(line, 6),
                       MemoFieldFromLines(MemoLinesFromField(GetField(line, 7))));
}

TEST(RecordLineTest, OnlyLinesWithSixCommasAndCapitalTagsRecomposeUnchanged) {
    struct Case {
        std::string line;
        std::string recomposed;
    };
    // Two fields grow to seven because fields 3 to 7 all repeat "Name", giving it six times. With
    // eight fields, number 7 is "memo" and "more" is lost. A small tag comes back in capitals, so
    // that line no longer equals the stored one.
    const Case cases[] = {
        {Str(kA, ",", kYamada, ",t,f,m,k,a<BR><BR>b"),
         Str(kA, ",", kYamada, ",t,f,m,k,a<BR><BR>b")},
        {"1,n,t,f,m,k,", "1,n,t,f,m,k,"},
        {"1,n,t,f,m,k,a<br>b", "1,n,t,f,m,k,a<BR>b"},
        {Str(kA, ",Name"), Str(kA, ",Name,Name,Name,Name,Name,Name")},
        {"1,n,t,f,m,k,memo,more", "1,n,t,f,m,k,memo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line \"" + c.line + "\"");
        EXPECT_EQ(Recompose(c.line), c.recomposed);
    }
}

}  // namespace
}  // namespace kanadex
