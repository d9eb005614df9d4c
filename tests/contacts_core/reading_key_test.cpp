/*
 * Pins down how KeyFromReading turns a UTF-8 reading into the key a record is filed under, a
 * single hiragana in CP932. One table test covers the folding rules and the readings that give no
 * key. A second test walks the plain syllables in three scripts and expects the same key from all
 * three. Expected keys are written in UTF-8 and pass through test::Cp932 before they are compared.
 */
#include "contacts_core/reading_key.h"

#include "support/cp932.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>

namespace kanadex {
namespace {

TEST(ReadingKeyTest, FirstKanaFoldedToTheKeyOfItsRow) {
    // Only the first character that is not a space decides: "  わたなべ" gives わ, and the full-width
    // space before もり is skipped too. Voiced, small and old kana fold to a plain one, so ぢ gives ち
    // and ゐ gives い, while を keeps a key of its own.
    const struct {
        const char* reading;
        const char* key;  // nullptr: no key
    } kCases[] = {
        {"あおき", "あ"},
        {"アオキ", "あ"},
        {"ｱｵｷ", "あ"},
        {"がっこう", "か"},
        {"ガ", "か"},
        {"ｶﾞｯｺｳ", "か"},  // the voicing mark is a character of its own
        {"ざ", "さ"},
        {"ぢ", "ち"},
        {"づ", "つ"},
        {"ど", "と"},
        {"ば", "は"},
        {"ぱ", "は"},
        {"ピアノ", "ひ"},
        {"ぶ", "ふ"},
        {"ぺ", "へ"},
        {"ぽ", "ほ"},
        {"ぼ", "ほ"},
        {"ぁ", "あ"},
        {"ォ", "お"},
        {"ｫ", "お"},
        {"っ", "つ"},
        {"ｯ", "つ"},
        {"ゃ", "や"},
        {"ュ", "ゆ"},
        {"ｮ", "よ"},
        {"ゎ", "わ"},
        {"ヵ", "か"},
        {"ヶ", "け"},
        {"ゐ", "い"},
        {"ヰ", "い"},
        {"ゑ", "え"},
        {"ヱ", "え"},
        {"を", "を"},
        {"ｦ", "を"},
        {"ヴァイオリン", "う"},
        {"ゔ", "う"},
        {"ヷ", "わ"},
        {"ヺ", "を"},
        {"ｻﾄｳ ﾀﾛｳ", "さ"},
        {"  わたなべ", "わ"},
        {"　もり", "も"},
        {"ん", nullptr},
        {"ン", nullptr},
        {"ｰ", nullptr},
        {"ー", nullptr},
        {"田中", nullptr},
        {"Smith", nullptr},
        {"1ねん", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"\xff\xfe", nullptr},  // not UTF-8
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.reading);
        const std::optional<std::string> key = KeyFromReading(c.reading);
        // No key means an empty optional, so a result holding an empty string would fail here.
        if (c.key == nullptr) {
            EXPECT_EQ(key, std::nullopt);
        } else {
            // An empty optional compares unequal to a string, so a missing key fails the check
            // without being dereferenced.
            EXPECT_EQ(key, test::Cp932(c.key));
        }
    }
}

// Every syllable of the rows あ to わ, in hiragana, katakana and half-width katakana, is the key
// of its own column.
TEST(ReadingKeyTest, EverySyllableOfTheKeyTableIsItsOwnKey) {
    // The three arrays run in parallel: index 5 is か, カ and ｶ. ん is left out because it has no
    // key.
    const char* const kKeys[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ",
                                 "さ", "し", "す", "せ", "そ", "た", "ち", "つ", "て", "と",
                                 "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ",
                                 "ま", "み", "む", "め", "も", "や", "ゆ", "よ", "ら", "り",
                                 "る", "れ", "ろ", "わ", "を"};
    const char* const kKatakana[] = {"ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "ケ", "コ",
                                     "サ", "シ", "ス", "セ", "ソ", "タ", "チ", "ツ", "テ", "ト",
                                     "ナ", "ニ", "ヌ", "ネ", "ノ", "ハ", "ヒ", "フ", "ヘ", "ホ",
                                     "マ", "ミ", "ム", "メ", "モ", "ヤ", "ユ", "ヨ", "ラ", "リ",
                                     "ル", "レ", "ロ", "ワ", "ヲ"};
    const char* const kHalfWidth[] = {"ｱ", "ｲ", "ｳ", "ｴ", "ｵ", "ｶ", "ｷ", "ｸ", "ｹ", "ｺ",
                                      "ｻ", "ｼ", "ｽ", "ｾ", "ｿ", "ﾀ", "ﾁ", "ﾂ", "ﾃ", "ﾄ",
                                      "ﾅ", "ﾆ", "ﾇ", "ﾈ", "ﾉ", "ﾊ", "ﾋ", "ﾌ", "ﾍ", "ﾎ",
                                      "ﾏ", "ﾐ", "ﾑ", "ﾒ", "ﾓ", "ﾔ", "ﾕ", "ﾖ", "ﾗ", "ﾘ",
                                      "ﾙ", "ﾚ", "ﾛ", "ﾜ", "ｦ"};
    // The bound comes from kKeys alone, so a syllable added there must be added to the other two
    // arrays, or they are read past their end.
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        SCOPED_TRACE(kKeys[i]);
        const std::string key = test::Cp932(kKeys[i]);
        EXPECT_EQ(KeyFromReading(kKeys[i]), key);
        EXPECT_EQ(KeyFromReading(kKatakana[i]), key);
        EXPECT_EQ(KeyFromReading(kHalfWidth[i]), key);
    }
}

}  // namespace
}  // namespace kanadex
