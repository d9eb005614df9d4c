#include "records/search_fold.h"

#include "platform/code_page.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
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

// Katakana and hiragana lie 0x60 apart, sound for sound. The long vowel mark is no katakana and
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
    text.append(katakana ? static_cast<char16_t>(c - 0x60) : c);
}

bool IsStructure(char16_t c) { return c == u'\n' || c == u'\x1e' || c == u'\x1f'; }


icu::UnicodeString Folded(std::u16string_view text) {
    UErrorCode error = U_ZERO_ERROR;
    icu::UnicodeString folded = NfkcCaseFold().normalize(
        icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())), error);
    if (U_FAILURE(error)) {
        throw std::runtime_error(std::string("cannot fold text for the search: ") +
                                 u_errorName(error));
    }
    icu::UnicodeString hiragana;
    for (int32_t i = 0; i < folded.length(); ++i) {
        AppendAsHiragana(folded.charAt(i), hiragana);
    }
    // A voiced mark after ヵ or ヶ joins the hiragana they became: ヵﾞ is が, as typed.
    if (hiragana.indexOf(u'\u3099') >= 0 || hiragana.indexOf(u'\u309a') >= 0) {
        hiragana = NfkcCaseFold().normalize(hiragana, error);
    }
    return hiragana;
}

icu::UnicodeString FoldedBytes(std::string_view cp932) {
    std::u16string text = Cp932ToUtf16(cp932);
    std::replace_if(text.begin(), text.end(), IsStructure, u' ');
    return Folded(text);
}

void AppendDigits(const icu::UnicodeString& folded, std::string& digits) {
    for (int32_t i = 0; i < folded.length(); ++i) {
        const char16_t c = folded.charAt(i);
        if (c >= u'0' && c <= u'9') {
            digits += static_cast<char>(c);
        } else if (!IsPhoneSeparator(c) && (digits.empty() || digits.back() != kNotADigit)) {
            digits += kNotADigit;
        }
    }
}

void AppendWhole(std::string_view cp932, FoldedText& folded) {
    const icu::UnicodeString text = FoldedBytes(cp932);
    text.toUTF8String(folded.text);
    AppendDigits(text, folded.digits);
}

// The fold of each code of a single or a double byte, from ICU's own answers, asked once per
// thread. Folding a text code by code gives what folding it whole gives, since every code of
// CP932 folds to text that begins with a character that combines with nothing before it. The
// half-width voiced marks ﾞ and ﾟ are the exception: they join the kana before them. Text that
// holds them, a bad byte or a first byte without its second is folded whole.
class FoldedCodes {
public:
    // False, with folded as it was, when the bytes must be folded whole.
    bool Append(std::string_view cp932, FoldedText& folded) {
        const std::size_t textSize = folded.text.size();
        const std::size_t digitsSize = folded.digits.size();
        for (std::size_t i = 0; i < cp932.size();) {
            const bool pair = IsCp932LeadByte(cp932[i]);
            if (pair && (i + 1 == cp932.size() || !IsCp932TrailByte(cp932[i + 1]))) {
                folded.text.resize(textSize);
                folded.digits.resize(digitsSize);
                return false;
            }
            const Code& code = CodeOf(cp932.substr(i, pair ? 2 : 1));
            if (code.kind == Kind::kWhole) {
                folded.text.resize(textSize);
                folded.digits.resize(digitsSize);
                return false;
            }
            const char* bytes = pool_.data() + code.offset;
            folded.text.append(bytes, code.textSize);
            const char* digits = bytes + code.textSize;
            std::size_t count = code.digitsSize;
            if (count > 0 && *digits == kNotADigit && !folded.digits.empty() &&
                folded.digits.back() == kNotADigit) {
                ++digits;
                --count;
            }
            folded.digits.append(digits, count);
            i += pair ? 2 : 1;
        }
        return true;
    }

private:
    enum class Kind : std::uint8_t { kNotAsked, kByCode, kWhole };

    struct Code {
        std::uint32_t offset = 0;  // of the folded text in pool_, its digits right after it
        std::uint8_t textSize = 0;
        std::uint8_t digitsSize = 0;
        Kind kind = Kind::kNotAsked;
    };

    // Single bytes, then 256 for each of the 60 first bytes.
    static constexpr std::size_t kCodes = 256 + 60 * 256;

    static std::size_t IndexOf(std::string_view code) {
        const auto first = static_cast<unsigned char>(code[0]);
        if (code.size() == 1) {
            return first;
        }
        const std::size_t row = first <= 0x9F ? first - 0x81 : first - 0xE0 + (0x9F - 0x81 + 1);
        return 256 + row * 256 + static_cast<unsigned char>(code[1]);
    }

    const Code& CodeOf(std::string_view bytes) {
        Code& code = codes_[IndexOf(bytes)];
        if (code.kind == Kind::kNotAsked) {
            code = Ask(bytes);
        }
        return code;
    }

    Code Ask(std::string_view bytes) {
        if (Cp932ToUtf16(bytes).find(u'\ufffd') != std::u16string::npos) {
            return {.kind = Kind::kWhole};
        }
        const icu::UnicodeString folded = FoldedBytes(bytes);
        if (!folded.isEmpty() && u_getCombiningClass(folded.char32At(0)) != 0) {
            return {.kind = Kind::kWhole};
        }
        Code code{.offset = static_cast<std::uint32_t>(pool_.size()), .kind = Kind::kByCode};
        folded.toUTF8String(pool_);
        code.textSize = static_cast<std::uint8_t>(pool_.size() - code.offset);
        const std::size_t digits = pool_.size();
        std::string projected;
        AppendDigits(folded, projected);
        pool_ += projected;
        code.digitsSize = static_cast<std::uint8_t>(pool_.size() - digits);
        return code;
    }

    std::vector<Code> codes_ = std::vector<Code>(kCodes);
    std::string pool_;
};

}  // namespace

void AppendFolded(std::string_view cp932, FoldedText& folded) {
    thread_local FoldedCodes codes;
    if (!codes.Append(cp932, folded)) {
        AppendWhole(cp932, folded);
    }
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
