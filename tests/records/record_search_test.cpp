#include "records/record_search.h"

#include "records/record_line.h"
#include "support/cp932.h"
#include "support/readings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unicode/unistr.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace kanadex {
namespace {

using Found = std::vector<std::pair<std::string, SearchField>>;

const std::vector<std::string> kPageKeys = {test::Cp932("あ"), test::Cp932("か"), test::Cp932("さ"),
                                            test::Cp932("た"), "1"};

RecordSearch Searched(std::initializer_list<const char*> utf8Lines) {
    RecordSearch search(kPageKeys);
    for (const char* line : utf8Lines) {
        search.Add(test::Cp932(line));
    }
    return search;
}

// The names of the records found, in CP932, with the field each was found in.
Found FindNames(const RecordSearch& search, const char16_t* query) {
    Found found;
    for (const SearchHit& hit : search.Find(query)) {
        found.emplace_back(search.Name(hit.record), hit.field);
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

TEST(RecordSearchTest, FindsWhatAJapaneseReaderTakesForTheSameText) {
    const RecordSearch search = Searched({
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
    });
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
    const RecordSearch search = Searched({
                                  "か,コーヒー,,,,,",
                                  "あ,めーる,,,,,",
                                  "か,げーむ,,,,,",
                                  "さ,げーむ会,カタカナ,,,,",
                                  "た,ｺｰﾋｰ館,03ー1111ー2222,,,,ノート",
                                  "か,こうひい,,,,,",
    });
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

// Names written in kanji are found by their sound, in any kind of kana, and by their old or
// common kanji forms; what the record itself holds is found where it is, and a query of digits
// never reaches the readings.
TEST(RecordSearchTest, FindsNamesByTheirReadingAndTheirCommonForms) {
    test::TempDir dir;
    const auto readings = test::Readings(dir.File("readings"));
    ASSERT_TRUE(readings->Guessing());
    readings->SetTyped(test::Cp932("鬼頭 健"), "きとう けん");
    RecordSearch search(kPageKeys, readings.get());
    for (const char* line : {
             "0,x,Tel,Fax,Mail,携帯,Memo",
             "1,山田 太郎,03-1111,,,,",
             "1,髙橋 一郎,,,,,",
             "1,高橋 花子,,,,,やまだ様の紹介",
             "1,鬼頭 健,,,,,",
             "1,John Smith,,,,,",
             "zz,山田 次郎,,,,,",
         }) {
        search.Add(test::Cp932(line));
    }
    using enum SearchField;
    ExpectFinds(search,
                {
                    {u"やまだ", {In("山田 太郎", kReading), In("高橋 花子", kMemo)}},
                    {u"ヤマダ", {In("山田 太郎", kReading), In("高橋 花子", kMemo)}},
                    {u"ﾔﾏﾀﾞ", {In("山田 太郎", kReading), In("高橋 花子", kMemo)}},
                    {u"たろう", {In("山田 太郎", kReading)}},
                    {u"やまだ たろう", {In("山田 太郎", kReading)}},
                    {u"山田", {In("山田 太郎", kName)}},
                    {u"高橋", {In("髙橋 一郎", kName), In("高橋 花子", kName)}},
                    {u"髙橋", {In("髙橋 一郎", kName), In("高橋 花子", kName)}},
                    {u"たかはし", {In("髙橋 一郎", kReading), In("高橋 花子", kReading)}},
                    {u"きとう", {In("鬼頭 健", kReading)}},
                    {u"おにがしら", {}},
                    {u"john", {In("John Smith", kName)}},
                    {u"1111", {In("山田 太郎", kDetail1)}},
                });
}

// A large file is kept in pieces: hits, names, keys and lines are the same on either side of a
// piece's end, and a search from a record on starts there, in whichever piece it lies.
TEST(RecordSearchTest, FindsAcrossThePiecesOfALargeFile) {
    constexpr std::size_t kRecords = 40'000;
    RecordSearch search(kPageKeys);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < kRecords; ++i) {
        const bool marked = i % 1000 == 999 || i % 16384 == 0 || i % 16384 == 16383;
        lines.push_back((i % 2 == 0 ? test::Cp932("か") : std::string("1")) + ",n" +
                        std::to_string(i) + ",03-" + std::to_string(i) + "," +
                        (marked ? test::Cp932("マーク") : "") + ",,,");
        search.Add(lines.back());
    }
    ASSERT_EQ(search.size(), kRecords);
    std::vector<std::size_t> marked;
    for (std::size_t i = 0; i < kRecords; ++i) {
        EXPECT_EQ(search.Name(i), "n" + std::to_string(i));
        EXPECT_EQ(search.Key(i), GetField(lines[i], 1));
        EXPECT_TRUE(search.IsLineOf(i, lines[i]));
        if (lines[i].find(test::Cp932("マーク")) != std::string::npos) {
            marked.push_back(i);
        }
    }
    for (const std::size_t first : {std::size_t{0}, std::size_t{16383}, std::size_t{16384},
                                    std::size_t{20'000}, kRecords - 1, kRecords}) {
        SCOPED_TRACE(first);
        std::vector<std::size_t> expected;
        std::copy_if(marked.begin(), marked.end(), std::back_inserter(expected),
                     [&](std::size_t i) { return i >= first; });
        std::vector<std::size_t> found;
        for (const SearchHit& hit : search.Find(u"まーく", first)) {
            EXPECT_EQ(hit.field, SearchField::kDetail2);
            found.push_back(hit.record);
        }
        EXPECT_EQ(found, expected);
        const std::vector<SearchHit> digits = search.Find(u"0316384", first);
        ASSERT_EQ(digits.size(), first <= 16384 ? 1u : 0u);
        if (!digits.empty()) {
            EXPECT_EQ(digits[0].record, 16384u);
        }
    }
}

// Hits by reading join the hits in the records' own text in file order, on either side of a
// piece's end, and a record that holds the query itself is listed once, by its own field.
TEST(RecordSearchTest, FindsByReadingAcrossThePiecesOfALargeFile) {
    test::TempDir dir;
    const auto readings = test::Readings(dir.File("readings"), false);
    const std::vector<std::size_t> byReading = {3, 16383, 16384, 16385, 30'000};
    for (const std::size_t i : byReading) {
        readings->SetTyped("n" + std::to_string(i), "まーく");
    }
    RecordSearch search(kPageKeys, readings.get());
    for (std::size_t i = 0; i < 40'000; ++i) {
        const bool marked = i % 1000 == 999 || i == 16384;
        search.Add("1,n" + std::to_string(i) + "," + (marked ? test::Cp932("マーク") : "") + ",,,,");
    }
    for (const std::size_t first : {std::size_t{0}, std::size_t{16384}, std::size_t{16386}}) {
        SCOPED_TRACE(first);
        std::vector<std::pair<std::size_t, SearchField>> expected;
        for (std::size_t i = first; i < 40'000; ++i) {
            if (i % 1000 == 999 || i == 16384) {
                expected.emplace_back(i, SearchField::kDetail1);
            } else if (std::find(byReading.begin(), byReading.end(), i) != byReading.end()) {
                expected.emplace_back(i, SearchField::kReading);
            }
        }
        std::vector<std::pair<std::size_t, SearchField>> found;
        for (const SearchHit& hit : search.Find(u"ﾏｰｸ", first)) {
            found.emplace_back(hit.record, hit.field);
        }
        EXPECT_EQ(found, expected);
    }
}

// The line a hit came from is known again by its key, its name and its bytes.
TEST(RecordSearchTest, KnowsTheLineOfARecordAgain) {
    const RecordSearch search = Searched({"か,加藤,03-1111,,,,", "1,加藤,03-1111,,,,"});
    EXPECT_TRUE(search.IsLineOf(0, test::Cp932("か,加藤,03-1111,,,,")));
    EXPECT_TRUE(search.IsLineOf(1, test::Cp932("1,加藤,03-1111,,,,")));
    EXPECT_FALSE(search.IsLineOf(0, test::Cp932("1,加藤,03-1111,,,,")));
    EXPECT_FALSE(search.IsLineOf(0, test::Cp932("か,加藤,03-1112,,,,")));
    EXPECT_FALSE(search.IsLineOf(0, test::Cp932("か,加藤,03-1111,,,,x")));
}

}  // namespace
}  // namespace kanadex
