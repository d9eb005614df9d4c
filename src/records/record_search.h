#pragma once

#include "records/data_file.h"
#include "records/search_fold.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kanadex {

// The fields a record is searched in, in the order they are tried.
enum class SearchField : std::uint8_t { kName, kDetail1, kDetail2, kDetail3, kDetail4, kMemo };

struct SearchHit {
    std::uint32_t record;  // index of the searched record, in file order
    SearchField field;   // the first field that holds the query
};

// The records of a data file, folded once, searched in memory as often as the query changes.
// Records and query are compared folded (FoldedText): full and half width, letter case, and
// katakana and hiragana tell no texts apart.
class RecordSearch {
public:
    // lines: every line of the file in file order. Only lines filed under one of pageKeys are
    // searched, so header lines and lines no page lists are never found.
    RecordSearch(LineList lines, const std::vector<std::string>& pageKeys);

    // One hit per record that holds the query, in file order. A query of digits, perhaps with the
    // separators of phone numbers, finds the digits whatever separates them in the record ("03
    // 1234 5678" and "0312345678" find "(03)1234-5678"). A blank query finds nothing.
    std::vector<SearchHit> Find(std::u16string_view query) const;

    std::size_t size() const { return records_.size(); }
    // The record's line as the file holds it.
    std::string_view Line(std::size_t record) const;
    // Its position among the lines of its key, in file order: the row a page lists it in.
    std::size_t PositionInKey(std::size_t record) const { return records_[record].positionInKey; }

private:
    struct Record {
        std::uint32_t line;
        std::uint32_t positionInKey;
    };

    // The folded fields of every record one after another, each record's text starting at
    // its entry of starts, so that one pass over the buffer searches them all.
    struct FoldedRecords {
        std::string text;
        std::vector<std::size_t> starts;
        // How often each byte occurs in a sample of the text: a search looks for the query's
        // rarest byte first.
        std::array<std::uint32_t, 256> byteCounts{};
    };

    static std::vector<SearchHit> FindIn(const FoldedRecords& folded, std::string_view query);

    LineList lines_;
    std::vector<Record> records_;
    FoldedRecords plain_;   // FoldedText::text of each record
    FoldedRecords digits_;  // FoldedText::digits of each record
};

}  // namespace kanadex
