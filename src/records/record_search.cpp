#include "records/record_search.h"

#include "platform/checksum.h"
#include "records/record_line.h"
#include "records/search_fold.h"
#include "readings/name_readings.h"

#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

namespace kanadex {
namespace {

// Inside the folded text: fields end with kFieldEnd, memo lines are joined with kLineBreak,
// records end with kRecordEnd. Neither a query nor a folded field holds them, so no hit spans
// two fields.
constexpr char kFieldEnd = '\x1f';
constexpr char kRecordEnd = '\x1e';
constexpr char kLineBreak = '\n';

constexpr std::size_t kPieceRecords = 16384;
constexpr std::size_t kDetailStep = 64;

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
void AppendRecord(std::string_view line, std::string& folded) {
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
        AppendFolded(field, folded);
        folded += kFieldEnd;
        if (comma != std::string_view::npos) {
            rest.remove_prefix(comma + 1);
        }
    }
    bool first = true;
    for (const std::string& memoLine : MemoLinesFromField(field)) {
        if (!std::exchange(first, false)) {
            folded += kLineBreak;
        }
        AppendFolded(memoLine, folded);
    }
    folded += kRecordEnd;
}

std::uint32_t LineSum(std::string_view line) {
    const std::uint64_t sum = Checksum(line);
    return static_cast<std::uint32_t>(sum ^ (sum >> 32));
}

// A place in a piece, which a piece never outgrows: a piece of records each as large as a file
// anybody keeps stays far below it.
std::uint32_t PlaceInPiece(std::size_t place) {
    if (place > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("検索するにはデータファイルの行が長すぎます。");
    }
    return static_cast<std::uint32_t>(place);
}

// How many bytes of a separator between two digits of a phone number begin at text[at]; 0 for
// anything else.
std::size_t SeparatorAt(std::string_view text, std::size_t at) {
    static const std::array<bool, 0x80> kAscii = [] {
        std::array<bool, 0x80> ascii{};
        for (char32_t c = 0; c < ascii.size(); ++c) {
            ascii[c] = IsPhoneSeparator(c);
        }
        return ascii;
    }();
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
        return kAscii[byte] ? 1 : 0;
    }
    std::int32_t length = 0;
    UChar32 c;
    U8_NEXT(text.data() + at, length, static_cast<std::int32_t>(std::min<std::size_t>(
                                          text.size() - at, U8_MAX_LENGTH)), c);
    return c >= 0 && IsPhoneSeparator(static_cast<char32_t>(c)) ? static_cast<std::size_t>(length)
                                                               : 0;
}

// Whether the digits follow one another from text[at] on, with nothing but separators between.
bool DigitsAt(std::string_view text, std::size_t at, std::string_view digits) {
    for (const char digit : digits) {
        while (at < text.size() && text[at] != digit) {
            const std::size_t separator = SeparatorAt(text, at);
            if (separator == 0) {
                return false;
            }
            at += separator;
        }
        if (at == text.size()) {
            return false;
        }
        ++at;
    }
    return true;
}

// The records of text that hold a match, from record first on, each once. Candidates are found by
// looking for one byte of the match, the anchor, with memchr; matches(start) tells whether a
// match begins at start. After a hit the search goes on from the next record, found by walking
// the record starts forward with the hits.
template <typename Matches>
void FindIn(std::string_view text, const std::vector<std::uint32_t>& starts, std::size_t first,
            char anchor, std::size_t anchorOffset, std::size_t base, std::vector<SearchHit>& hits,
            Matches matches) {
    std::size_t record = first;
    std::size_t from = starts[first] + anchorOffset;
    while (from < text.size()) {
        const auto* at =
            static_cast<const char*>(std::memchr(text.data() + from, anchor, text.size() - from));
        if (at == nullptr) {
            return;
        }
        const std::size_t start = static_cast<std::size_t>(at - text.data()) - anchorOffset;
        if (!matches(start)) {
            from = start + anchorOffset + 1;
            continue;
        }
        while (record + 1 < starts.size() && starts[record + 1] <= start) {
            ++record;
        }
        const auto field = std::count(text.begin() + starts[record],
                                      text.begin() + static_cast<std::ptrdiff_t>(start), kFieldEnd);
        hits.push_back({static_cast<std::uint32_t>(base + record), static_cast<SearchField>(field)});
        from = (record + 1 < starts.size() ? starts[record + 1] : text.size()) + anchorOffset;
    }
}

// A folded reading as one byte a character, a third of its UTF-8: hiragana (U+3041 .. U+309F)
// as their code less 0x3000, the long vowel mark as 0xA0 and blanks as they are. None for text
// that holds anything else, which no reading does: a query that cannot be a reading's part never
// looks at the readings, and costs what it did without them.
std::optional<std::string> SoundBytes(const icu::UnicodeString& folded) {
    std::string bytes;
    for (int32_t i = 0; i < folded.length(); ++i) {
        const char16_t c = folded.charAt(i);
        if (c >= u'\u3041' && c <= u'\u309f') {
            bytes += static_cast<char>(c - 0x3000);
        } else if (c == u'\u30fc') {
            bytes += '\xa0';
        } else if (c == u' ') {
            bytes += ' ';
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

// Adds the hits by reading to the hits of the same piece, from hits[pieceHits] on, in record
// order; a record that holds the query itself is listed by that field alone.
void MergeSoundHits(std::vector<SearchHit>& hits, std::size_t pieceHits,
                    const std::vector<SearchHit>& soundHits) {
    if (soundHits.empty()) {
        return;
    }
    std::vector<SearchHit> merged;
    merged.reserve(hits.size() - pieceHits + soundHits.size());
    auto own = hits.begin() + static_cast<std::ptrdiff_t>(pieceHits);
    for (SearchHit sound : soundHits) {
        for (; own != hits.end() && own->record < sound.record; ++own) {
            merged.push_back(*own);
        }
        if (own == hits.end() || own->record != sound.record) {
            sound.field = SearchField::kReading;
            merged.push_back(sound);
        }
    }
    merged.insert(merged.end(), own, hits.end());
    hits.resize(pieceHits);
    hits.insert(hits.end(), merged.begin(), merged.end());
}

}  // namespace

RecordSearch::RecordSearch(const std::vector<std::string>& pageKeys, NameReadings* readings)
    : keys_(pageKeys.begin(), pageKeys.end()), readings_(readings) {
    std::sort(keys_.begin(), keys_.end());
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
    if (keys_.size() > std::numeric_limits<std::uint8_t>::max()) {
        throw std::invalid_argument("too many page keys");
    }
}

void RecordSearch::Add(std::string_view line) {
    const std::string_view key = GetFieldView(line, 1);
    const auto found = std::lower_bound(keys_.begin(), keys_.end(), key);
    if (found == keys_.end() || *found != key) {
        return;
    }
    if (pieces_.empty() || pieces_.back().starts.size() == kPieceRecords) {
        StartPiece();
    }
    Piece& piece = pieces_.back();
    if (piece.starts.size() % kDetailStep == 0) {
        piece.detailStarts.push_back(PlaceInPiece(piece.details.size()));
    }
    piece.starts.push_back(PlaceInPiece(piece.text.size()));
    AppendRecord(line, piece.text);
    const std::string_view name = GetFieldView(line, 2);
    if (readings_ != nullptr) {
        piece.readingStarts.push_back(PlaceInPiece(piece.readings.size()));
        if (const std::optional<std::string> reading = readings_->Read(name)) {
            const icu::UnicodeString text = icu::UnicodeString::fromUTF8(*reading);
            const std::u16string folded =
                FoldTyped({text.getBuffer(), static_cast<std::size_t>(text.length())});
            piece.readings += SoundBytes(icu::UnicodeString(false, folded.data(),
                                                            static_cast<int32_t>(folded.size())))
                                  .value_or("");
        }
        piece.readings += kRecordEnd;
    }
    piece.details += static_cast<char>(found - keys_.begin());
    const std::uint32_t sum = LineSum(line);
    piece.details.append(reinterpret_cast<const char*>(&sum), sizeof sum);
    // The name's length in 7-bit groups, the last without the high bit.
    for (std::size_t length = name.size();; length >>= 7) {
        piece.details += static_cast<char>((length & 0x7F) | (length > 0x7F ? 0x80 : 0));
        if (length <= 0x7F) {
            break;
        }
    }
    piece.details += name;
    ++size_;

    // A sample is enough to tell common bytes from rare ones: the first MiB of the text.
    constexpr std::size_t kSample = std::size_t{1} << 20;
    if (pieces_.size() == 1) {
        for (; sampled_ < std::min(piece.text.size(), kSample); ++sampled_) {
            ++byteCounts_[static_cast<unsigned char>(piece.text[sampled_])];
        }
    }
}

// A full piece gives back the room its texts grew ahead, and the next one takes room ahead for
// about as much, so that its texts grow without being moved and a room once taken serves piece
// after piece.
void RecordSearch::StartPiece() {
    std::size_t text = std::size_t{1} << 20;
    std::size_t details = std::size_t{256} << 10;
    if (!pieces_.empty()) {
        Piece& full = pieces_.back();
        text = full.text.size() + full.text.size() / 8 + (std::size_t{256} << 10);
        details = full.details.size() + full.details.size() / 8;
        full.text.shrink_to_fit();
        full.details.shrink_to_fit();
        full.readings.shrink_to_fit();
    }
    Piece& piece = pieces_.emplace_back();
    piece.text.reserve(text);
    piece.details.reserve(details);
    piece.starts.reserve(kPieceRecords);
    piece.detailStarts.reserve(kPieceRecords / kDetailStep);
    if (readings_ != nullptr) {
        piece.readingStarts.reserve(kPieceRecords);
    }
}

void RecordSearch::clear() {
    pieces_.clear();
    size_ = 0;
    byteCounts_ = {};
    sampled_ = 0;
}

RecordSearch::Details RecordSearch::DetailsOf(std::size_t record) const {
    const Piece& piece = pieces_[record / kPieceRecords];
    const std::size_t index = record % kPieceRecords;
    const std::string_view details = piece.details;
    std::size_t at = piece.detailStarts[index / kDetailStep];
    for (std::size_t skip = index % kDetailStep;; --skip) {
        Details found{};
        found.key = static_cast<std::uint8_t>(details[at]);
        std::memcpy(&found.sum, details.data() + at + 1, sizeof found.sum);
        at += 1 + sizeof found.sum;
        std::size_t length = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(details[at++]);
            length |= static_cast<std::size_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                break;
            }
        }
        if (skip == 0) {
            found.name = details.substr(at, length);
            return found;
        }
        at += length;
    }
}

std::string_view RecordSearch::Name(std::size_t record) const { return DetailsOf(record).name; }

const std::string& RecordSearch::Key(std::size_t record) const {
    return keys_[DetailsOf(record).key];
}

bool RecordSearch::IsLineOf(std::size_t record, std::string_view line) const {
    const Details details = DetailsOf(record);
    return GetFieldView(line, 1) == keys_[details.key] && GetFieldView(line, 2) == details.name &&
           LineSum(line) == details.sum;
}

// A query of digits is looked for in the folded text itself, the separators between its digits
// skipped. Any other query is looked for by its rarest byte with memchr and compared around it,
// as grep does: in Japanese text most characters begin with the same UTF-8 byte, which makes a
// search for the first byte stop at nearly every character.
std::vector<SearchHit> RecordSearch::Find(std::u16string_view query, std::size_t first) const {
    const icu::UnicodeString folded = FoldedQuery(query);
    if (folded.isEmpty() || first >= size_) {
        return {};
    }
    const std::string digits = DigitsOfQuery(folded);
    std::string text;
    if (digits.empty()) {
        folded.toUTF8String(text);
    }
    const std::string_view match = digits.empty() ? text : digits;
    std::size_t anchor = 0;
    for (std::size_t i = 1; digits.empty() && i < match.size(); ++i) {
        if (byteCounts_[static_cast<unsigned char>(match[i])] <
            byteCounts_[static_cast<unsigned char>(match[anchor])]) {
            anchor = i;
        }
    }
    // Room for a hit in every record from first on, so that a query most records hold fills it
    // without a copy. The room is given back when the hits are; while a query holds it, what the
    // hits leave unused is address space, not memory, unless the allocator hands out pages that
    // were already in use.
    std::vector<SearchHit> hits;
    hits.reserve(size_ - first);
    const std::optional<std::string> sound =
        digits.empty() ? SoundBytes(folded) : std::nullopt;
    std::vector<SearchHit> soundHits;
    for (std::size_t p = first / kPieceRecords; p < pieces_.size(); ++p) {
        const Piece& piece = pieces_[p];
        const std::size_t from = p == first / kPieceRecords ? first % kPieceRecords : 0;
        const std::size_t pieceHits = hits.size();
        FindIn(piece.text, piece.starts, from, match[anchor], anchor, p * kPieceRecords, hits,
               [&](std::size_t start) {
                   return digits.empty() ? piece.text.compare(start, match.size(), match) == 0
                                         : DigitsAt(piece.text, start + 1, match.substr(1));
               });
        if (!sound || piece.readingStarts.empty()) {
            continue;
        }
        soundHits.clear();
        FindIn(piece.readings, piece.readingStarts, from, sound->front(), 0, p * kPieceRecords,
               soundHits, [&](std::size_t start) {
                   return piece.readings.compare(start, sound->size(), *sound) == 0;
               });
        MergeSoundHits(hits, pieceHits, soundHits);
    }
    return hits;
}

}  // namespace kanadex
