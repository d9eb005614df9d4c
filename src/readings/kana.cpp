/*
 * Classifies UTF-16 kana by code range and maps katakana to hiragana by a fixed shift.
 */
#include "readings/kana.h"

#include <algorithm>

namespace kanadex {
namespace {

bool IsHiragana(char16_t c) { return (c >= u'ぁ' && c <= u'ゖ') || c == u'ゝ' || c == u'ゞ'; }

bool IsKatakana(char16_t c) { return (c >= u'ァ' && c <= u'ヶ') || c == u'ヽ' || c == u'ヾ'; }

}  // namespace

bool IsKana(std::u16string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) {
        return IsHiragana(c) || IsKatakana(c) || c == u'ー';
    });
}

std::u16string Hiragana(std::u16string_view text) {
    std::u16string hiragana(text);
    for (char16_t& c : hiragana) {
        if (IsKatakana(c)) {
            // Both blocks share one layout 0x60 apart, so カ (U+30AB) becomes か (U+304B) and ヽ
            // becomes ゝ.
            c = static_cast<char16_t>(c - (u'ァ' - u'ぁ'));
        }
    }
    return hiragana;
}

}  // namespace kanadex
