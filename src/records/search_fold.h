#pragma once

#include <string>
#include <string_view>

namespace kanadex {

// Text as the record search compares it: NFKC with case folding, so that full and half width
// and letter case tell no texts apart, then katakana as hiragana and old or variant kanji as
// their common forms (CommonKanji). The long vowel mark ー is
// no katakana and stays as it is, so コーヒー and こーひー fold alike.
//
// Appends the fold of CP932 bytes, one field or one memo line, to text as UTF-8. A line feed or
// one of the control bytes 0x1E and 0x1F inside the bytes folds as a blank, since the search
// marks its own structure with these.
void AppendFolded(std::string_view cp932, std::string& text);

// The fold of text a person typed.
std::u16string FoldTyped(std::u16string_view text);

// What stands between the digits of a phone number: blanks, dashes of every kind (the minus
// sign and the long vowel mark are typed for them too), brackets and dots.
bool IsPhoneSeparator(char32_t c);

}  // namespace kanadex
