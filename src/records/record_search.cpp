#include "records/record_search.h"

#include "records/record_line.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace kanadex {
namespace {

// Inside the folded text: fields end with kFieldEnd, memo lines are joined with kLineBreak,
// records end with kRecordEnd. Neither a query nor a folded field holds them, so no hit spans
// two fields.
constexpr char kFieldEnd = '\x1f';
constexpr char kRecordEnd = '\x1e';
constexpr char kLineBreak = '\n';

bool IsStructure(char16_t c) { return c == kFieldEnd || c == kRecordEnd || c == kLineBreak; }

// The query as the search compares it, without blanks around it and without the structure
// marks of the folded text.
icu::UnicodeString FoldedQuery(std::u16string_view query) {
    std::u16string folded = FoldTyped(query);
    std::erase_if(folded, IsStructure);
    return icu::UnicodeString(folded.data(), static_cast<int32_t>(folded.size())).trim();
}

// The digits of a query made of digits and separators only; empty for any other query.
std::string DigitsOfQuery(const icu::UnicodeString& query) {
    std::string digits;
    for (int32_t i = 0; i < query.length(); ++i) {
        const char16_t c = query.charAt(i);
        if (c >= u'0' && c <= u'9') {
            digits += static_cast<char>(c);
        } else if (!IsPhoneSeparator(c)) {
            return {};
        }
    }
    return digits;
}

// Every key a line can have, mapped to how many of its lines came before.
using KeyCounts = std::map<std::string, std::uint32_t, std::less<>>;

// Fields 2 to 6 and the memo's lines of a record, each folded and ended by its mark. Field n is
// the text up to the next comma, and past the last comma every field is the text after it.
void AppendRecord(std::string_view line, FoldWriter& folded) {
    const std::size_t firstComma = line.find(',');
    std::string_view rest = firstComma == std::string_view::npos ? line : line.substr(firstComma + 1);
    std::string_view field;
    for (int n = 2; n <= 7; ++n) {
        const std::size_t comma = rest.find(',');
        field = comma == std::string_view::npos ? rest : rest.substr(0, comma);
        if (n == 7) {
            break;
        }
        folded.Append(field);
        folded.AppendMark(kFieldEnd);
        if (comma != std::string_view::npos) {
            rest.remove_prefix(comma + 1);
        }
    }
    bool first = true;
    for (const std::string& memoLine : MemoLinesFromField(field)) {
        if (!std::exchange(first, false)) {
            folded.AppendMark(kLineBreak);
        }
        folded.Append(memoLine);
    }
    folded.AppendMark(kRecordEnd);
}

// A sample is enough to tell common bytes from rare ones.
std::array<std::uint32_t, 256> ByteCounts(std::string_view text) {
    constexpr std::size_t kSample = std::size_t{1} << 20;
    std::array<std::uint32_t, 256> counts{};
    for (const char byte : text.substr(0, kSample)) {
        ++counts[static_cast<unsigned char>(byte)];
    }
    return counts;
}

}  // namespace

RecordSearch::RecordSearch(LineList lines, const std::vector<std::string>& pageKeys)
    : lines_(std::move(lines)) {
    KeyCounts keys;
    for (const std::string& key : pageKeys) {
        keys.emplace(key, 0);
    }
    FoldedText folded;
    {
        FoldWriter writer(folded);
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const std::string_view line = lines_[i];
            const auto key = keys.find(GetFieldView(line, 1));
            if (key == keys.end()) {
                continue;
            }
            records_.push_back({static_cast<std::uint32_t>(i), key->second++});
            plain_.starts.push_back(writer.TextSize());
            digits_.starts.push_back(writer.DigitsSize());
            AppendRecord(line, writer);
        }
    }
    plain_.text = std::move(folded.text);
    digits_.text = std::move(folded.digits);
    plain_.byteCounts = ByteCounts(plain_.text);
    digits_.byteCounts = ByteCounts(digits_.text);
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
    if (!digits.empty()) {
        return FindIn(digits_, digits);
    }
    std::string utf8;
    folded.toUTF8String(utf8);
    return FindIn(plain_, utf8);
}

// The query's rarest byte is looked for with memchr and the query compared around it, as grep
// does: in Japanese text most characters begin with the same UTF-8 byte, which makes a search
// for the first byte stop at nearly every character. After a hit the search goes on from the
// next record, found by walking the record starts forward with the hits.
std::vector<SearchHit> RecordSearch::FindIn(const FoldedRecords& folded, std::string_view query) {
    std::size_t rare = 0;
    for (std::size_t i = 1; i < query.size(); ++i) {
        if (folded.byteCounts[static_cast<unsigned char>(query[i])] <
            folded.byteCounts[static_cast<unsigned char>(query[rare])]) {
            rare = i;
        }
    }
    std::vector<SearchHit> hits;
    const std::string_view text = folded.text;
    const std::vector<std::size_t>& starts = folded.starts;
    std::size_t record = 0;
    std::size_t from = rare;
    while (from < text.size()) {
        const auto* at = static_cast<const char*>(
            std::memchr(text.data() + from, query[rare], text.size() - from));
        if (at == nullptr) {
            break;
        }
        const std::size_t start = static_cast<std::size_t>(at - text.data()) - rare;
        if (text.compare(start, query.size(), query) != 0) {
            from = start + rare + 1;
            continue;
        }
        while (record + 1 < starts.size() && starts[record + 1] <= start) {
            ++record;
        }
        const auto field = std::count(text.begin() + static_cast<std::ptrdiff_t>(starts[record]),
                                      text.begin() + static_cast<std::ptrdiff_t>(start), kFieldEnd);
        hits.push_back({static_cast<std::uint32_t>(record), static_cast<SearchField>(field)});
        from = (record + 1 < starts.size() ? starts[record + 1] : text.size()) + rare;
    }
    return hits;
}

}  // namespace kanadex
