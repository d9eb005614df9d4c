#pragma once

#include <string>

namespace kanadex {

// The common form of an old or variant kanji that names are written with (髙 → 高, 﨑 → 崎,
// 澤 → 沢), or c itself. A name is read and searched in its common form, so that 髙橋 is read
// as 高橋 is and each finds the other.
char16_t CommonKanji(char16_t c);

// text with every variant replaced by its common form.
void FoldKanjiVariants(std::u16string& text);

}  // namespace kanadex
