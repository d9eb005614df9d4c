#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kanadex {

class NameReadings;

// The fields a record is searched in, in the order they are tried.
// The reading of the name comes last: a query that the record itself holds is a hit there.
enum class SearchField : std::uint8_t {
    kName,
    kDetail1,
    kDetail2,
    kDetail3,
    kDetail4,
    kMemo,
    kReading
};

struct SearchHit {
    std::uint32_t record;  // index of the searched record, in file order
    SearchField field;     // the first field that holds the query
};

// The records of a data file, folded once as they are read, searched in memory as often as the
// query changes. Records and query are compared folded (AppendFolded): full and half width, letter
// case, katakana and hiragana, and old and common kanji forms tell no texts apart. With readings,
// a record is also found by the reading of its name. Only the folded text is kept, with each
// record's name and key to show it by and a checksum to know its line again: a file of a million
// records is searched without a second copy of it in memory.
class RecordSearch {
public:
    // Only lines filed under one of pageKeys are searched, so header lines and lines no page
    // lists are never found. At most 255 keys. readings, where given, must outlive the search.
    explicit RecordSearch(const std::vector<std::string>& pageKeys,
                          NameReadings* readings = nullptr);

    // Takes the file's next line.
    void Add(std::string_view line);
    // Forgets every line taken.
    void clear();

    // One hit per record that holds the query, in file order, from record first on. A query of
    // digits, perhaps with the separators of phone numbers, finds the digits whatever separates
    // them in the record ("03 1234 5678" and "0312345678" find "(03)1234-5678"). A blank query
    // finds nothing.
    std::vector<SearchHit> Find(std::u16string_view query, std::size_t first = 0) const;

    // The records taken so far.
    std::size_t size() const { return size_; }
    // The record's name and page key, as the file holds them.
    std::string_view Name(std::size_t record) const;
    const std::string& Key(std::size_t record) const;
    // The readings records are found by; none without.
    NameReadings* readings() const { return readings_; }
    // Whether line is the record's line, as far as its key, its name and a checksum of it tell.
    bool IsLineOf(std::size_t record, std::string_view line) const;

private:
    // Records are kept in pieces of a fixed number, each piece's text sized to what it holds, so
    // that no text of the whole file's size is ever moved while it grows.
    struct Piece {
        std::string text;                   // the folded records end to end
        std::vector<std::uint32_t> starts;  // where each record begins in text
        // Of each record: its key by its place in keys_, a checksum of its line, its name's
        // length and its name. Only the rows on show are looked up, so the place of every
        // kDetailStep-th record is enough.
        std::string details;
        std::vector<std::uint32_t> detailStarts;
        // With readings: the folded reading of each record's name, one byte a kana, each ended
        // by the record's mark, apart from the records' own text, so that a query that no
        // reading can hold searches no more text than without them.
        std::string readings;
        std::vector<std::uint32_t> readingStarts;
    };
    struct Details {
        std::uint8_t key;
        std::uint32_t sum;
        std::string_view name;
    };

    void StartPiece();
    Details DetailsOf(std::size_t record) const;

    std::vector<std::string> keys_;  // sorted
    NameReadings* readings_;
    std::vector<Piece> pieces_;
    std::size_t size_ = 0;
    // How often each byte occurs in a sample of the folded text: a search looks for the query's
    // rarest byte first.
    std::array<std::uint32_t, 256> byteCounts_{};
    std::size_t sampled_ = 0;
};

}  // namespace kanadex
