#include "records/search_fold.h"

#include "platform/code_page.h"
#include "readings/kanji_variants.h"
#include "records/data_file.h"
#include "records/record_line.h"
#include "records/record_search.h"

#include "corpus.h"

#include <gtest/gtest.h>

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kanadex {
namespace {

// The fold as ICU alone gives it, a text at a time: NFKC with case folding, then ICU's own
// Katakana-Hiragana transform, which would read the long vowel mark as a vowel, so the mark is
// set aside for it (as a noncharacter no CP932 code decodes to). Then the old and variant kanji
// forms in their common forms.
icu::UnicodeString ReferenceFold(std::u16string text) {
    std::replace_if(text.begin(), text.end(),
                    [](char16_t c) { return c == u'\n' || c == u'\x1e' || c == u'\x1f'; }, u' ');
    UErrorCode error = U_ZERO_ERROR;
    icu::UnicodeString folded = icu::Normalizer2::getNFKCCasefoldInstance(error)->normalize(
        icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())), error);
    static const std::unique_ptr<icu::Transliterator> kana(
        icu::Transliterator::createInstance("Katakana-Hiragana", UTRANS_FORWARD, error));
    EXPECT_TRUE(U_SUCCESS(error)) << u_errorName(error);
    folded.findAndReplace(u"\u30fc", u"\ufdd0");
    kana->transliterate(folded);
    folded.findAndReplace(u"\ufdd0", u"\u30fc");
    for (int32_t i = 0; i < folded.length(); ++i) {
        folded.setCharAt(i, CommonKanji(folded.charAt(i)));
    }
    return folded;
}

// The digits of folded text as a search for digits compares them: the digits stay, what
// separates the digits of a phone number goes, and any other run becomes one 'x'.
std::string ReferenceDigits(const icu::UnicodeString& folded) {
    constexpr char kNotADigit = 'x';
    std::string digits;
    for (int32_t i = 0; i < folded.length(); ++i) {
        const char16_t c = folded.charAt(i);
        if (c >= u'0' && c <= u'9') {
            digits += static_cast<char>(c);
        } else if (!IsPhoneSeparator(c) && (digits.empty() || digits.back() != kNotADigit)) {
            digits += kNotADigit;
        }
    }
    return digits;
}

std::string Utf8(const icu::UnicodeString& text) {
    std::string utf8;
    return text.toUTF8String(utf8);
}

// Every code of one or two bytes, alone and beside what could join it: the half-width voiced
// marks after it, a half-width kana before it, a long vowel mark after it.
TEST(SearchFoldTest, FoldsEveryCodeAsIcuFoldsTheWholeText) {
    std::vector<std::string> codes;
    for (int first = 0; first < 0x100; ++first) {
        if (!IsCp932LeadByte(static_cast<char>(first))) {
            codes.emplace_back(1, static_cast<char>(first));
            continue;
        }
        for (int second = 0x40; second <= 0xFC; ++second) {
            codes.push_back({static_cast<char>(first), static_cast<char>(second)});
        }
    }
    const std::string kContexts[][2] = {
        {"", ""}, {"", "\xde"}, {"", "\xdf"}, {"\xb6", ""}, {"", "\x81\x5b"}, {"", "\xde\xdf"}};
    int differences = 0;
    for (const std::string& code : codes) {
        for (const auto& [before, after] : kContexts) {
            const std::string bytes = before + code + after;
            std::string folded;
            AppendFolded(bytes, folded);
            const icu::UnicodeString expected = ReferenceFold(Cp932ToUtf16(bytes));
            if (folded != Utf8(expected) && ++differences <= 10) {
                ADD_FAILURE() << "bytes " << testing::PrintToString(bytes) << ": " << folded
                              << ", ICU " << Utf8(expected);
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

// A record's fields folded one after another, as the search did before it folded code by code.
struct ReferenceRecord {
    std::vector<icu::UnicodeString> fields;  // 2 to 6, then the memo's lines joined by '\n'
    std::string key;
};

ReferenceRecord ReferenceRecordOf(std::string_view line) {
    ReferenceRecord record{{}, GetField(line, 1)};
    for (int n = 2; n <= 6; ++n) {
        record.fields.push_back(ReferenceFold(Cp932ToUtf16(GetField(line, n))));
    }
    icu::UnicodeString memo;
    bool first = true;
    for (const std::string& memoLine : MemoLinesFromField(GetField(line, 7))) {
        if (!std::exchange(first, false)) {
            memo.append(u'\n');
        }
        memo.append(ReferenceFold(Cp932ToUtf16(memoLine)));
    }
    record.fields.push_back(memo);
    return record;
}

// The records, in file order, whose first field holding the folded query is field.
std::vector<std::pair<std::size_t, SearchField>> ReferenceFind(
    const std::vector<ReferenceRecord>& records, std::u16string_view query) {
    icu::UnicodeString folded = ReferenceFold(std::u16string(query));
    folded.trim();
    std::string digits;
    bool digitQuery = true;
    for (int32_t i = 0; i < folded.length(); ++i) {
        const char16_t c = folded.charAt(i);
        if (c >= u'0' && c <= u'9') {
            digits += static_cast<char>(c);
        } else if (!IsPhoneSeparator(c)) {
            digitQuery = false;
        }
    }
    digitQuery = digitQuery && !digits.empty();
    std::vector<std::pair<std::size_t, SearchField>> hits;
    for (std::size_t r = 0; r < records.size() && !folded.isEmpty(); ++r) {
        for (std::size_t f = 0; f < records[r].fields.size(); ++f) {
            const icu::UnicodeString& field = records[r].fields[f];
            const bool found = digitQuery ? ReferenceDigits(field).find(digits) != std::string::npos
                                          : field.indexOf(folded) >= 0;
            if (found) {
                hits.emplace_back(r, static_cast<SearchField>(f));
                break;
            }
        }
    }
    return hits;
}

// The generated corpus searched for a table of queries and for names, memo words and phone
// numbers taken from it: the same records, the same fields, as ICU's fold finds them.
TEST(SearchFoldTest, FindsInTheCorpusWhatIcusFoldFinds) {
    LineList lines;
    LoadAllLines(bench::CorpusFile(10'000), lines);
    std::set<std::string> keySet;
    for (const std::string_view line : lines) {
        keySet.insert(GetField(line, 1));
    }
    keySet.erase("0");
    const std::vector<std::string> keys(keySet.begin(), keySet.end());
    std::vector<ReferenceRecord> reference;
    for (const std::string_view line : lines) {
        if (keySet.contains(GetField(line, 1))) {
            reference.push_back(ReferenceRecordOf(line));
        }
    }
    std::vector<std::u16string> queries = {
        u"か",    u"カ",    u"ｶ",     u"かき",   u"アイウ", u"ｱｲｳ",     u"ぁ",  u"ミ",
        u"a",     u"A",     u"ＡＢ",  u"0",      u"090",    u"03-12",   u"１２ ３４",
        u"user1", u"USER",  u"@EXA",  u"/",      u"1/2",    u"ー",      u"き ", u"　あ"};
    for (std::size_t i = 100; i < lines.size(); i += 397) {
        const std::u16string name = Cp932ToUtf16(GetField(lines[i], 2));
        queries.push_back(name);
        queries.push_back(name.substr(0, 2));
        queries.push_back(Cp932ToUtf16(GetField(lines[i], 7)).substr(0, 3));
        queries.push_back(Cp932ToUtf16(GetField(lines[i], 6)).substr(4, 5));
    }
    RecordSearch search(keys);
    for (const std::string_view line : lines) {
        search.Add(line);
    }
    ASSERT_EQ(search.size(), reference.size());
    for (const std::u16string& query : queries) {
        std::string shown;
        SCOPED_TRACE(icu::UnicodeString(query.data(), static_cast<int32_t>(query.size()))
                         .toUTF8String(shown));
        std::vector<std::pair<std::size_t, SearchField>> found;
        for (const SearchHit& hit : search.Find(query)) {
            found.emplace_back(hit.record, hit.field);
        }
        EXPECT_EQ(found, ReferenceFind(reference, query));
    }
}

}  // namespace
}  // namespace kanadex
