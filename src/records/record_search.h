#pragma once

#include "records/data_file.h"
#include "records/search_fold.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kanadex {

// The fields a record is searched in, in the order they are tried.
enum class SearchField : std::uint8_t { kName, kDetail1, kDetail2, kDetail3, kDetail4, kMemo };

struct SearchHit {
    std::uint32_t record;  // index of the searched record, in file order
    SearchField field;     // the first field that holds the query
};

// The records of a data file, folded once, searched in memory as often as the query changes.
// Records and query are compared folded (FoldedText): full and half width, letter case, and
// katakana and hiragana tell no texts apart. A large file is folded in pieces, so that a window
// stays live meanwhile: what is folded so far can be searched.
class RecordSearch {
public:
    static constexpr std::size_t kAllLines = static_cast<std::size_t>(-1);

    // lines: every line of the file in file order. Only lines filed under one of pageKeys are
    // searched, so header lines and lines no page lists are never found. The first foldNow lines
    // are folded at once, the rest by FoldMore.
    RecordSearch(LineList lines, const std::vector<std::string>& pageKeys,
                 std::size_t foldNow = kAllLines);

    // Folds up to count further lines.
    void FoldMore(std::size_t count);
    bool Folded() const { return folded_ == lines_.size(); }

    // One hit per record that holds the query, in file order, among the records folded from
    // record first on. A query of digits, perhaps with the separators of phone numbers, finds the
    // digits whatever separates them in the record ("03 1234 5678" and "0312345678" find
    // "(03)1234-5678"). A blank query finds nothing.
    std::vector<SearchHit> Find(std::u16string_view query, std::size_t first = 0) const;

    // The records folded so far.
    std::size_t size() const { return records_.size(); }
    // The record's line as the file holds it.
    std::string_view Line(std::size_t record) const;

private:
    // Where each record starts in one of the folded texts, which hold the folded fields of
    // every record one after another, so that one pass over the buffer searches them all.
    struct Starts {
        std::vector<std::size_t> starts;
        // How often each byte occurs in a sample of the text: a search looks for the query's
        // rarest byte first.
        std::array<std::uint32_t, 256> byteCounts{};
        std::size_t sampled = 0;
    };

    static std::vector<SearchHit> FindIn(std::string_view text, const Starts& starts,
                                         std::size_t first, std::string_view query);

    LineList lines_;
    std::set<std::string, std::less<>> keys_;  // of the pages, whose records are searched
    std::size_t folded_ = 0;                   // lines looked at so far
    std::vector<std::uint32_t> records_;       // each record's line
    FoldedText text_;
    Starts plain_;   // in text_.text
    Starts digits_;  // in text_.digits
};

}  // namespace kanadex
