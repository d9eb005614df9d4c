/*
 * Finds the one-hiragana CP932 key under which a reading is filed. KeyFromReading skips leading
 * blanks and decodes a single character, KanaKey brings full-width and half-width katakana to
 * hiragana, and HiraganaKey folds voiced and small forms. A character without a key comes back as
 * kNoKey and ends as nullopt.
 */
#include "contacts_core/reading_key.h"

#include "platform/code_page.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace kanadex {
namespace {

constexpr char32_t kNoKey = 0;

// Half-width katakana U+FF66 .. U+FF9D in their order, as the hiragana of their key.
constexpr char16_t kHalfWidth[] =
    u"をあいうえおやゆよつ\0あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも"
    u"やゆよらりるれろわ\0";

// A full-width hiragana U+3041 .. U+3096 as the hiragana of its key.
char32_t HiraganaKey(char32_t c) {
    // Plain and voiced kana alternate from か to ぢ, so an odd distance from か marks a voiced one: ぢ
    // is 23 away and steps back to ち.
    if (c >= U'か' && c <= U'ぢ') {
        return c - ((c - U'か') % 2);
    }
    // っ breaks the alternation, so the pairs are counted anew from つ.
    if (c >= U'っ' && c <= U'ど') {
        return c == U'っ' ? U'つ' : c - ((c - U'つ') % 2);
    }
    if (c >= U'は' && c <= U'ぽ') {
        return c - ((c - U'は') % 3);
    }
    switch (c) {
        case U'ぁ': case U'ぃ': case U'ぅ': case U'ぇ': case U'ぉ':
        case U'ゃ': case U'ゅ': case U'ょ': case U'ゎ':
            return c + 1;
        case U'ゐ': return U'い';
        case U'ゑ': return U'え';
        case U'ゔ': return U'う';
        case U'ゕ': return U'か';
        case U'ゖ': return U'け';
        case U'ん': return kNoKey;
        default: return c;
    }
}

char32_t KanaKey(char32_t c) {
    if (c >= U'ぁ' && c <= U'ゖ') {
        return HiraganaKey(c);
    }
    if (c >= U'ァ' && c <= U'ヶ') {
        return HiraganaKey(c - (U'ァ' - U'ぁ'));
    }
    switch (c) {
        case U'ヷ': return U'わ';
        case U'ヸ': return U'い';
        case U'ヹ': return U'え';
        case U'ヺ': return U'を';
        default: break;
    }
    // The table holds zeros for the long vowel mark and ン, which equal kNoKey.
    if (c >= 0xFF66 && c <= 0xFF9D) {
        return kHalfWidth[c - 0xFF66];
    }
    return kNoKey;
}

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'　'; }

}  // namespace

std::optional<std::string> KeyFromReading(std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        // U8_NEXT moves i past the character and gives a negative c for ill-formed bytes, which
        // ends the search without a key.
        U8_NEXT(bytes, i, length, c);
        if (c >= 0 && IsBlank(static_cast<char32_t>(c))) {
            continue;
        }
        const char32_t key = c < 0 ? kNoKey : KanaKey(static_cast<char32_t>(c));
        if (key == kNoKey) {
            return std::nullopt;
        }
        return Utf16ToCp932(std::u16string(1, static_cast<char16_t>(key))).bytes;
    }
    return std::nullopt;
}

}  // namespace kanadex
