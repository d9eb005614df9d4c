#pragma once

#include <string_view>

namespace kanadex {

// Compares two CP932 texts in the order of the user's locale: negative when a sorts before b,
// zero only when their bytes are identical, positive when a sorts after b. Letter case, full and
// half width and hiragana and katakana all tell texts apart; two codes of one character (the NEC
// and IBM duplicates) differ by their bytes.
int AnsiCompareStr(std::string_view a, std::string_view b);

}  // namespace kanadex
