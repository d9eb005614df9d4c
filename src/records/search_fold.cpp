#include "records/search_fold.h"

#include "platform/code_page.h"
#include "readings/kanji_variants.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace kanadex {
namespace {

const icu::Normalizer2& NfkcCaseFold() {
    UErrorCode error = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKCCasefoldInstance(error);
    if (U_FAILURE(error)) {
        throw std::runtime_error(std::string("cannot open the normalization: ") +
                                 u_errorName(error));
    }
    return *normalizer;
}

// Katakana and hiragana lie 0x60 apart, sound for sound; an old or variant kanji is taken in its
// common form. The long vowel mark is no katakana and
// stays. The small ヵ and ヶ are read as か and け (霞ヶ関), and the katakana that hiragana lacks
// as the hiragana they are written with.
void AppendAsHiragana(char16_t c, icu::UnicodeString& text) {
    switch (c) {
        case u'\u30f5':
            text.append(u'\u304b');
            return;
        case u'\u30f6':
            text.append(u'\u3051');
            return;
        case u'\u30f7':
        case u'\u30f8':
        case u'\u30f9':
        case u'\u30fa':
            text.append(static_cast<char16_t>(u'\u308f' + (c - u'\u30f7'))).append(u'\u3099');
            return;
        case u'\u30ff':
            text.append(u"\u3053\u3068", 2);
            return;
    }
    const bool katakana = (c >= u'\u30a1' && c <= u'\u30f4') || c == u'\u30fd' || c == u'\u30fe';
    text.append(katakana ? static_cast<char16_t>(c - 0x60) : CommonKanji(c));
}

bool IsStructure(char16_t c) { return c == u'\n' || c == u'\x1e' || c == u'\x1f'; }

icu::UnicodeString Normalized(const icu::UnicodeString& text) {
    UErrorCode error = U_ZERO_ERROR;
    icu::UnicodeString normalized = NfkcCaseFold().normalize(text, error);
    if (U_FAILURE(error)) {
        throw std::runtime_error(std::string("cannot fold text for the search: ") +
                                 u_errorName(error));
    }
    return normalized;
}

icu::UnicodeString Folded(std::u16string_view text) {
    const icu::UnicodeString folded = Normalized(
        icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString hiragana;
    for (int32_t i = 0; i < folded.length(); ++i) {
        AppendAsHiragana(folded.charAt(i), hiragana);
    }
    // A voiced mark after ヵ or ヶ joins the hiragana they became: ヵﾞ is が, as typed.
    if (hiragana.indexOf(u'\u3099') >= 0 || hiragana.indexOf(u'\u309a') >= 0) {
        return Normalized(hiragana);
    }
    return hiragana;
}

icu::UnicodeString FoldedBytes(std::string_view cp932) {
    std::u16string text = Cp932ToUtf16(cp932);
    std::replace_if(text.begin(), text.end(), IsStructure, u' ');
    return Folded(text);
}

void AppendWhole(std::string_view cp932, std::string& text) {
    FoldedBytes(cp932).toUTF8String(text);
}

// The fold of each code of a single or a double byte, from ICU's own answers, asked once per
// thread. Folding a text code by code gives what folding it whole gives, since every code of
// CP932 folds to text that begins with a character that combines with nothing before it. The
// half-width voiced marks ﾞ and ﾟ are the exception: they join the kana before them. Text that
// holds them, a bad byte or a first byte without its second is folded whole, and so is a code
// whose fold is too long for the table (none of CP932's is).
class FoldedCodes {
public:
    static constexpr std::size_t kTextRoom = 16;

    // Writes the fold of cp932 at text, with room for kTextRoom bytes per byte of cp932 and one
    // more code, and moves its end on. False, with the end where it was, when the bytes must be
    // folded whole. Each code's fold is copied as a whole entry, a call to copy a few bytes
    // costing more than the fold.
    bool Append(std::string_view cp932, char* text, std::size_t& textEnd) {
        std::size_t textUsed = textEnd;
        const auto* bytes = reinterpret_cast<const unsigned char*>(cp932.data());
        for (std::size_t i = 0; i < cp932.size();) {
            const bool pair = IsCp932LeadByte(static_cast<char>(bytes[i]));
            std::size_t index = bytes[i];
            if (pair) {
                if (i + 1 == cp932.size() || !IsCp932TrailByte(static_cast<char>(bytes[i + 1]))) {
                    return false;
                }
                index = IndexOfPair(bytes[i], bytes[i + 1]);
            }
            const Code& code = CodeOf(index, cp932.substr(i, pair ? 2 : 1));
            if (code.kind == Kind::kWhole) {
                return false;
            }
            std::memcpy(text + textUsed, code.text, kTextRoom);
            textUsed += code.textSize;
            i += pair ? 2 : 1;
        }
        textEnd = textUsed;
        return true;
    }

private:
    enum class Kind : std::uint8_t { kNotAsked, kByCode, kWhole };

    struct Code {
        char text[kTextRoom];
        std::uint8_t textSize = 0;
        Kind kind = Kind::kNotAsked;
    };

    // Single bytes, then 256 for each of the 60 first bytes.
    static constexpr std::size_t kCodes = 256 + 60 * 256;

    static std::size_t IndexOfPair(unsigned char first, unsigned char second) {
        const std::size_t row = first <= 0x9F ? first - 0x81 : first - 0xE0 + (0x9F - 0x81 + 1);
        return 256 + row * 256 + second;
    }

    const Code& CodeOf(std::size_t index, std::string_view bytes) {
        Code& code = codes_[index];
        if (code.kind == Kind::kNotAsked) {
            code = Ask(bytes);
        }
        return code;
    }

    static Code Ask(std::string_view bytes) {
        Code code{};
        code.kind = Kind::kWhole;
        if (Cp932ToUtf16(bytes).find(u'\ufffd') != std::u16string::npos) {
            return code;
        }
        const icu::UnicodeString folded = FoldedBytes(bytes);
        if (!folded.isEmpty() && u_getCombiningClass(folded.char32At(0)) != 0) {
            return code;
        }
        std::string text;
        folded.toUTF8String(text);
        if (text.size() > kTextRoom) {
            return code;
        }
        std::memcpy(code.text, text.data(), text.size());
        code.textSize = static_cast<std::uint8_t>(text.size());
        code.kind = Kind::kByCode;
        return code;
    }

    std::vector<Code> codes_ = std::vector<Code>(kCodes);
};

}  // namespace

// Each code's fold is copied as a whole table entry, so the field is folded into room of its own,
// kept for the next, and appended whole: room made in the text itself would be filled first.
void AppendFolded(std::string_view cp932, std::string& text) {
    thread_local FoldedCodes codes;
    thread_local std::vector<char> room;
    room.resize(std::max(room.size(), (cp932.size() + 1) * FoldedCodes::kTextRoom));
    std::size_t end = 0;
    if (codes.Append(cp932, room.data(), end)) {
        text.append(room.data(), end);
        return;
    }
    AppendWhole(cp932, text);
}

std::u16string FoldTyped(std::u16string_view text) {
    const icu::UnicodeString folded = Folded(text);
    return {folded.getBuffer(), static_cast<std::size_t>(folded.length())};
}

bool IsPhoneSeparator(char32_t c) {
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_SPACE_SEPARATOR:
        case U_DASH_PUNCTUATION:
        case U_START_PUNCTUATION:
        case U_END_PUNCTUATION:
            return true;
        default:
            return c == U'\t' || c == U'.' || c == U'\u2212' || c == U'\u30fc';
    }
}

}  // namespace kanadex
