#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kanadex {

// The locale whose order the user chose for sorting, from the values of LC_ALL, LC_COLLATE and
// LANG (each null when unset): the first that is set and not empty, as the C library takes it,
// whether or not that locale is generated on the system. Given as ICU names it, without encoding
// or modifier; empty, ICU's root order, for C and POSIX and when none is set.
std::string CollationLocale(const char* lcAll, const char* lcCollate, const char* lang);

// Compares two CP932 texts in the order of the user's sorting locale (CollationLocale, read from
// the environment once per thread): negative when a sorts before b, zero only when their bytes
// are identical, positive when a sorts after b. Letter case, full and half width and hiragana
// and katakana all tell texts apart; two codes of one character (the NEC and IBM duplicates)
// differ by their bytes.
int AnsiCompareStr(std::string_view a, std::string_view b);

// Texts put in the order of AnsiCompareStr, each decoded once for all the comparisons of the
// sort instead of at each. Texts with identical bytes keep their order. Returns the decoded
// texts in the new order, for pivots of them.
std::vector<std::u16string> SortInCollationOrder(std::vector<std::string_view>& texts);

// One CP932 text compared with many, as a new line is with every line of a file: it is decoded
// once for all the comparisons instead of at each.
class CollationPivot {
public:
    explicit CollationPivot(std::string_view text);
    // A text already decoded with Cp932ToUtf16.
    CollationPivot(std::string_view text, std::u16string decoded);
    ~CollationPivot();
    CollationPivot(const CollationPivot&) = delete;
    CollationPivot& operator=(const CollationPivot&) = delete;

    // What AnsiCompareStr(other, text) gives.
    int Compare(std::string_view other);

    // The sign Compare gives for every text that begins with head, the bytes of a text up to and
    // including its first comma, when the letters of the two heads alone decide it (before
    // accents, case, widths and kana kinds); 0 when they do not, or the pivot has no comma.
    // Lines of a file mostly differ from a new line in their key, the field before the comma,
    // so one comparison of heads serves every line of a key.
    int CompareHead(std::string_view head);

private:
    struct Texts;
    std::unique_ptr<Texts> texts_;
};

}  // namespace kanadex
