#include "records/record_search.h"

#include "platform/code_page.h"
#include "records/record_line.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace kanadex {
namespace {

// Inside the folded text: fields end with kFieldEnd, memo lines are joined with kLineBreak,
// records end with kRecordEnd. A query never holds them, so no hit spans two fields.
constexpr char16_t kFieldEnd = u'\x1f';
constexpr char16_t kRecordEnd = u'\x1e';
constexpr char16_t kLineBreak = u'\n';
constexpr char kNotADigit = 'x';

bool IsStructure(char16_t c) { return c == kFieldEnd || c == kRecordEnd || c == kLineBreak; }

const icu::Normalizer2& NfkcCaseFold() {
    UErrorCode error = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKCCasefoldInstance(error);
    if (U_FAILURE(error)) {
        throw std::runtime_error(std::string("cannot open the normalization: ") +
                                 u_errorName(error));
    }
    return *normalizer;
}

const icu::Transliterator& KatakanaToHiragana() {
    thread_local const std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode error = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> opened(
            icu::Transliterator::createInstance("Katakana-Hiragana", UTRANS_FORWARD, error));
        if (U_FAILURE(error)) {
            throw std::runtime_error(std::string("cannot open the kana transliteration: ") +
                                     u_errorName(error));
        }
        return opened;
    }();
    return *transliterator;
}

// The transliteration is the slow step, and most text holds no katakana once folded.
bool HasKatakana(const icu::UnicodeString& text) {
    for (int32_t i = 0; i < text.length(); ++i) {
        const char16_t c = text.charAt(i);
        if ((c >= u'\u30a1' && c <= u'\u30fa') || c == u'\u30fd' || c == u'\u30fe') {
            return true;
        }
    }
    return false;
}

icu::UnicodeString FoldedText(std::u16string_view text) {
    UErrorCode error = U_ZERO_ERROR;
    icu::UnicodeString folded = NfkcCaseFold().normalize(
        icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())), error);
    if (U_FAILURE(error)) {
        throw std::runtime_error(std::string("cannot fold text for the search: ") +
                                 u_errorName(error));
    }
    if (HasKatakana(folded)) {
        KatakanaToHiragana().transliterate(folded);
    }
    return folded;
}

// What stands between the digits of a phone number: blanks, dashes of every kind (the minus
// sign and the long vowel mark are typed for them too), brackets and dots.
bool IsPhoneSeparator(UChar32 c) {
    switch (u_charType(c)) {
        case U_SPACE_SEPARATOR:
        case U_DASH_PUNCTUATION:
        case U_START_PUNCTUATION:
        case U_END_PUNCTUATION:
            return true;
        default:
            return c == u'\t' || c == u'.' || c == u'\u2212' || c == u'\u30fc';
    }
}

bool IsDigit(UChar32 c) { return c >= u'0' && c <= u'9'; }

// The query as the search compares it, without blanks around it and without the structure
// marks of the folded text.
icu::UnicodeString FoldedQuery(std::u16string_view query) {
    icu::UnicodeString folded = FoldedText(query);
    icu::UnicodeString kept;
    for (int32_t i = 0; i < folded.length(); ++i) {
        if (!IsStructure(folded.charAt(i))) {
            kept.append(folded.charAt(i));
        }
    }
    return kept.trim();
}

// The digits of a query made of digits and separators only; empty for any other query.
std::string DigitsOfQuery(const icu::UnicodeString& query) {
    std::string digits;
    for (int32_t i = 0; i < query.length(); ++i) {
        const char16_t c = query.charAt(i);
        if (IsDigit(c)) {
            digits += static_cast<char>(c);
        } else if (!IsPhoneSeparator(c)) {
            return {};
        }
    }
    return digits;
}

std::string Utf8(const icu::UnicodeString& text) {
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

// Every key a line can have, mapped to how many of its lines came before.
using KeyCounts = std::map<std::string, std::uint32_t, std::less<>>;

// A record's fields as one text for folding; a structure mark inside a field is a blank here.
std::u16string RecordText(std::string_view line) {
    std::u16string text;
    const auto append = [&text](std::string_view cp932) {
        std::u16string decoded = Cp932ToUtf16(cp932);
        std::replace_if(decoded.begin(), decoded.end(), IsStructure, u' ');
        text += decoded;
    };
    for (int n = 2; n <= 6; ++n) {
        append(GetField(line, n));
        text += kFieldEnd;
    }
    bool first = true;
    for (const std::string& memoLine : MemoLinesFromField(GetField(line, 7))) {
        if (!std::exchange(first, false)) {
            text += kLineBreak;
        }
        append(memoLine);
    }
    return text;
}

}  // namespace

RecordSearch::RecordSearch(LineList lines, const std::vector<std::string>& pageKeys)
    : lines_(std::move(lines)) {
    KeyCounts keys;
    for (const std::string& key : pageKeys) {
        keys.emplace(key, 0);
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto key = keys.find(GetField(lines_[i], 1));
        if (key == keys.end()) {
            continue;
        }
        records_.push_back({static_cast<std::uint32_t>(i), key->second++});
        const icu::UnicodeString folded = FoldedText(RecordText(lines_[i]));

        plain_.starts.push_back(plain_.text.size());
        folded.toUTF8String(plain_.text);
        plain_.text += static_cast<char>(kRecordEnd);

        digits_.starts.push_back(digits_.text.size());
        for (int32_t j = 0; j < folded.length(); ++j) {
            const char16_t c = folded.charAt(j);
            if (IsDigit(c) || IsStructure(c)) {
                digits_.text += static_cast<char>(c);
            } else if (!IsPhoneSeparator(c) &&
                       (digits_.text.empty() || digits_.text.back() != kNotADigit)) {
                digits_.text += kNotADigit;
            }
        }
        digits_.text += static_cast<char>(kRecordEnd);
    }
}

std::string_view RecordSearch::Line(std::size_t record) const {
    return lines_[records_[record].line];
}

std::vector<SearchHit> RecordSearch::Find(std::u16string_view query) const {
    const icu::UnicodeString folded = FoldedQuery(query);
    if (folded.isEmpty()) {
        return {};
    }
    const std::string digits = DigitsOfQuery(folded);
    return digits.empty() ? FindIn(plain_, Utf8(folded)) : FindIn(digits_, digits);
}

// memmem rather than a searcher of the standard library: on text where most characters begin
// with the same UTF-8 byte it is several times faster, and a keystroke waits for this loop.
std::vector<SearchHit> RecordSearch::FindIn(const FoldedRecords& folded, std::string_view query) {
    std::vector<SearchHit> hits;
    const char* const begin = folded.text.data();
    const char* const end = begin + folded.text.size();
    const char* from = begin;
    while (const void* found =
               ::memmem(from, static_cast<std::size_t>(end - from), query.data(), query.size())) {
        const char* at = static_cast<const char*>(found);
        const std::size_t offset = static_cast<std::size_t>(at - begin);
        const auto next = std::upper_bound(folded.starts.begin(), folded.starts.end(), offset);
        const std::size_t record = static_cast<std::size_t>(next - folded.starts.begin()) - 1;
        const auto field =
            std::count(begin + folded.starts[record], at, static_cast<char>(kFieldEnd));
        hits.push_back({record, static_cast<SearchField>(field)});
        from = next == folded.starts.end() ? end : begin + *next;
    }
    return hits;
}

}  // namespace kanadex
