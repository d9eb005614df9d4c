#include "records/record_search.h"

#include "records/record_line.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <functional>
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

// Fields 2 to 6 and the memo's lines of a record, each folded and ended by its mark. Field n is
// the text up to the next comma, and past the last comma every field is the text after it.
void AppendRecord(std::string_view line, FoldWriter& folded) {
    const std::size_t firstComma = line.find(',');
    std::string_view rest =
        firstComma == std::string_view::npos ? line : line.substr(firstComma + 1);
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

// A sample is enough to tell common bytes from rare ones: the first MiB of the text.
void CountBytes(std::string_view text, std::array<std::uint32_t, 256>& counts,
                std::size_t& sampled) {
    constexpr std::size_t kSample = std::size_t{1} << 20;
    for (; sampled < std::min(text.size(), kSample); ++sampled) {
        ++counts[static_cast<unsigned char>(text[sampled])];
    }
}

}  // namespace

RecordSearch::RecordSearch(LineList lines, const std::vector<std::string>& pageKeys,
                           std::size_t foldNow)
    : lines_(std::move(lines)), keys_(pageKeys.begin(), pageKeys.end()) {
    FoldMore(foldNow);
}

void RecordSearch::FoldMore(std::size_t count) {
    const std::size_t end = folded_ + std::min(count, lines_.size() - folded_);
    {
        FoldWriter writer(text_);
        for (; folded_ < end; ++folded_) {
            const std::string_view line = lines_[folded_];
            if (!keys_.contains(GetFieldView(line, 1))) {
                continue;
            }
            records_.push_back(static_cast<std::uint32_t>(folded_));
            plain_.starts.push_back(writer.TextSize());
            digits_.starts.push_back(writer.DigitsSize());
            AppendRecord(line, writer);
        }
    }
    CountBytes(text_.text, plain_.byteCounts, plain_.sampled);
    CountBytes(text_.digits, digits_.byteCounts, digits_.sampled);
}

std::string_view RecordSearch::Line(std::size_t record) const { return lines_[records_[record]]; }

std::vector<SearchHit> RecordSearch::Find(std::u16string_view query, std::size_t first) const {
    const icu::UnicodeString folded = FoldedQuery(query);
    if (folded.isEmpty()) {
        return {};
    }
    const std::string digits = DigitsOfQuery(folded);
    if (!digits.empty()) {
        return FindIn(text_.digits, digits_, first, digits);
    }
    std::string utf8;
    folded.toUTF8String(utf8);
    return FindIn(text_.text, plain_, first, utf8);
}

// The query's rarest byte is looked for with memchr and the query compared around it, as grep
// does: in Japanese text most characters begin with the same UTF-8 byte, which makes a search
// for the first byte stop at nearly every character. After a hit the search goes on from the
// next record, found by walking the record starts forward with the hits.
std::vector<SearchHit> RecordSearch::FindIn(std::string_view text, const Starts& folded,
                                            std::size_t first, std::string_view query) {
    std::size_t rare = 0;
    for (std::size_t i = 1; i < query.size(); ++i) {
        if (folded.byteCounts[static_cast<unsigned char>(query[i])] <
            folded.byteCounts[static_cast<unsigned char>(query[rare])]) {
            rare = i;
        }
    }
    std::vector<SearchHit> hits;
    const std::vector<std::size_t>& starts = folded.starts;
    if (first >= starts.size()) {
        return hits;
    }
    std::size_t record = first;
    std::size_t from = starts[first] + rare;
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
