#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kanadex {

// The kana key (CP932 bytes of one hiragana of the key table) under which a reading is filed:
// its first kana, after any blanks, folded to a full-width hiragana without voicing marks, small
// kana made normal, ゐ ゑ to い え and ヴ to う. None when the reading does not start with a
// kana that has a key (a kanji, a Latin letter, ん, a long vowel mark).
std::optional<std::string> KeyFromReading(std::string_view utf8);

}  // namespace kanadex
