#include "records/record_search.h"

#include "records/record_line.h"
#include "support/cp932.h"

#include <gtest/gtest.h>

#include <unicode/unistr.h>

#include <string>
#include <utility>
#include <vector>

namespace kanadex {
namespace {

using Found = std::vector<std::pair<std::string, SearchField>>;

LineList Lines(std::initializer_list<const char*> utf8Lines) {
    LineList lines;
    for (const char* line : utf8Lines) {
        lines.push_back(test::Cp932(line));
    }
    return lines;
}

// The names of the records found, in CP932, with the field each was found in.
Found FindNames(const RecordSearch& search, const char16_t* query) {
    Found found;
    for (const SearchHit& hit : search.Find(query)) {
        found.emplace_back(GetField(search.Line(hit.record), 2), hit.field);
    }
    return found;
}

std::pair<std::string, SearchField> In(const char* utf8Name, SearchField field) {
    return {test::Cp932(utf8Name), field};
}

struct FindCase {
    const char16_t* query;
    Found found;
};

void ExpectFinds(const RecordSearch& search, std::initializer_list<FindCase> cases) {
    for (const FindCase& c : cases) {
        std::string shown;
        SCOPED_TRACE(icu::UnicodeString(c.query).toUTF8String(shown));
        EXPECT_EQ(FindNames(search, c.query), c.found);
    }
}

const std::vector<std::string> kPageKeys = {test::Cp932("あ"), test::Cp932("か"), test::Cp932("さ"),
                                            test::Cp932("た"), "1"};

TEST(RecordSearchTest, FindsWhatAJapaneseReaderTakesForTheSameText) {
    const RecordSearch search(Lines({
                                  "0,x,Tel,Fax,Mail,携帯,Memo",
                                  "か,かとう,03-1234-5678,,,,",
                                  "あ,ABC,,,abc@example.jp,,",
                                  "か,カトウ商店,(03) 1234 5678,,,,ﾒｲﾝ",
                                  "6,custom tel,,,,,",
                                  "zz,ghost,,,,,",
                                  "1,山田,０３１２３４５６７８,,,,",
                                  "さ,佐藤,,,,,一行目<BR>ｻﾄｳ様",
                                  "た,田中,111,222,,,ＡＢＣマート",
                                  "あ,ａｂｃ,,,,,",
                              }),
                              kPageKeys);
    using enum SearchField;
    ExpectFinds(search,
                {
                    {u"カトウ", {In("かとう", kName), In("カトウ商店", kName)}},
                    {u"ｶﾄｳ", {In("かとう", kName), In("カトウ商店", kName)}},
                    {u"かとう", {In("かとう", kName), In("カトウ商店", kName)}},
                    {u"ABC", {In("ABC", kName), In("田中", kMemo), In("ａｂｃ", kName)}},
                    {u"ａＢｃ", {In("ABC", kName), In("田中", kMemo), In("ａｂｃ", kName)}},
                    {u"@EXAMPLE", {In("ABC", kDetail3)}},
                    {u"0312345678",
                     {In("かとう", kDetail1), In("カトウ商店", kDetail1), In("山田", kDetail1)}},
                    {u"０３-１２３４",
                     {In("かとう", kDetail1), In("カトウ商店", kDetail1), In("山田", kDetail1)}},
                    {u"(03)1234",
                     {In("かとう", kDetail1), In("カトウ商店", kDetail1), In("山田", kDetail1)}},
                    {u"さとう様", {In("佐藤", kMemo)}},
                    {u"めいん", {In("カトウ商店", kMemo)}},
                    {u"  商店　", {In("カトウ商店", kName)}},
                    // Never across two fields, two memo lines, or into the memo's line tag.
                    {u"111222", {}},
                    {u"一行目さとう", {}},
                    {u"br", {}},
                    // Header lines and lines that no page lists.
                    {u"tel", {}},
                    {u"custom", {}},
                    {u"ghost", {}},
                    {u"存在しない", {}},
                    {u"", {}},
                    {u" 　", {}},
                });
}

// The long vowel mark is no vowel: it stays itself in katakana and hiragana alike, whatever
// else the record holds, and still separates the digits of a phone number.
TEST(RecordSearchTest, KeepsTheLongVowelMark) {
    const RecordSearch search(Lines({
                                  "か,コーヒー,,,,,",
                                  "あ,めーる,,,,,",
                                  "か,げーむ,,,,,",
                                  "さ,げーむ会,カタカナ,,,,",
                                  "た,ｺｰﾋｰ館,03ー1111ー2222,,,,ノート",
                                  "か,こうひい,,,,,",
                              }),
                              kPageKeys);
    using enum SearchField;
    ExpectFinds(search, {
                            {u"こーひー", {In("コーヒー", kName), In("ｺｰﾋｰ館", kName)}},
                            {u"ｺｰﾋｰ", {In("コーヒー", kName), In("ｺｰﾋｰ館", kName)}},
                            {u"コーヒー", {In("コーヒー", kName), In("ｺｰﾋｰ館", kName)}},
                            {u"こうひい", {In("こうひい", kName)}},
                            {u"メール", {In("めーる", kName)}},
                            {u"ゲーム", {In("げーむ", kName), In("げーむ会", kName)}},
                            {u"げーむ", {In("げーむ", kName), In("げーむ会", kName)}},
                            {u"のーと", {In("ｺｰﾋｰ館", kMemo)}},
                            {u"0311112222", {In("ｺｰﾋｰ館", kDetail1)}},
                        });
}

// Folded a line at a time, searched after each piece for what the piece added: the same hits in
// the same order as the search of the whole, and the same rows on their pages.
TEST(RecordSearchTest, FindsTheSameWhenFoldedInPieces) {
    const LineList lines = Lines({"か,K1,03-1,,,,", "0,header,k", "あ,ka,,,,,k", "か,K2,,,,,",
                                  "zz,K3", "か,カ,0312,,,,", "さ,x,,,,,k<BR>ｋ"});
    const RecordSearch whole(lines, kPageKeys);
    RecordSearch pieces(lines, kPageKeys, 0);
    EXPECT_EQ(pieces.size(), 0u);
    std::vector<std::u16string> queries = {u"k", u"か", u"03", u"0312", u"ｋ"};
    std::vector<std::vector<SearchHit>> found(queries.size());
    while (!pieces.Folded()) {
        const std::size_t before = pieces.size();
        pieces.FoldMore(1);
        for (std::size_t q = 0; q < queries.size(); ++q) {
            for (const SearchHit& hit : pieces.Find(queries[q], before)) {
                found[q].push_back(hit);
            }
        }
    }
    ASSERT_EQ(pieces.size(), whole.size());
    for (std::size_t q = 0; q < queries.size(); ++q) {
        const std::vector<SearchHit> expected = whole.Find(queries[q]);
        ASSERT_EQ(found[q].size(), expected.size()) << q;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(found[q][i].record, expected[i].record);
            EXPECT_EQ(found[q][i].field, expected[i].field);
            EXPECT_EQ(pieces.Line(found[q][i].record), whole.Line(expected[i].record));
        }
    }
}

}  // namespace
}  // namespace kanadex
