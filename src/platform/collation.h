#pragma once

#include <memory>
#include <string_view>

namespace kanadex {

// Compares two CP932 texts in the order of the user's locale: negative when a sorts before b,
// zero only when their bytes are identical, positive when a sorts after b. Letter case, full and
// half width and hiragana and katakana all tell texts apart; two codes of one character (the NEC
// and IBM duplicates) differ by their bytes.
int AnsiCompareStr(std::string_view a, std::string_view b);

// One CP932 text compared with many, as a new line is with every line of a file: it is decoded
// once for all the comparisons instead of at each.
class CollationPivot {
public:
    explicit CollationPivot(std::string_view text);
    ~CollationPivot();
    CollationPivot(const CollationPivot&) = delete;
    CollationPivot& operator=(const CollationPivot&) = delete;

    // What AnsiCompareStr(other, text) gives.
    int Compare(std::string_view other);

private:
    struct Texts;
    std::unique_ptr<Texts> texts_;
};

}  // namespace kanadex
