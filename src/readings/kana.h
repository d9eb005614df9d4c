#pragma once

#include <string>
#include <string_view>

namespace kanadex {

// Whether text is kana alone: hiragana, full-width katakana, the long vowel mark and the
// iteration marks. Not empty.
bool IsKana(std::u16string_view text);

// Full-width katakana as hiragana, sound for sound; everything else as it is.
std::u16string Hiragana(std::u16string_view text);

}  // namespace kanadex
