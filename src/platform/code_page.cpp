#include "platform/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kanadex {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

void ThrowOnFailure(UErrorCode error) {
    if (U_FAILURE(error)) {
        throw std::runtime_error(std::string("code page conversion failed: ") + u_errorName(error));
    }
}

// ICU's own substitution for a bad single byte is U+001A, which would look like text; every bad
// sequence comes out as U+FFFD instead.
void SubstituteReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*,
                                    int32_t, UConverterCallbackReason reason, UErrorCode* error) {
    if (reason > UCNV_IRREGULAR) {
        return;
    }
    static constexpr UChar kReplacement = 0xFFFD;
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, error);
}

// Writes nothing for a character CP932 cannot hold and notes it, so that the caller can say
// which characters are at fault instead of storing a "?" that was never typed.
void RecordUnmappable(const void* context, UConverterFromUnicodeArgs*, const UChar*, int32_t,
                      UChar32 codePoint, UConverterCallbackReason reason, UErrorCode* error) {
    if (reason > UCNV_IRREGULAR) {
        return;
    }
    auto* unmappable = static_cast<std::vector<char32_t>*>(const_cast<void*>(context));
    unmappable->push_back(static_cast<char32_t>(codePoint));
    *error = U_ZERO_ERROR;
}

// Opening a converter costs more than converting a name, so each thread keeps one. ICU's
// "windows-932" decodes the NEC and IBM extensions and 0x5C as the backslash, as Microsoft's
// table does, but it is IBM's table for the bytes below 0x80 (0x1A, 0x1C and 0x7F trade places):
// those bytes never reach it.
UConverter* Cp932Converter() {
    thread_local const Converter converter = [] {
        UErrorCode error = U_ZERO_ERROR;
        Converter opened(ucnv_open("windows-932", &error));
        if (U_FAILURE(error)) {
            throw std::runtime_error(std::string("ICU has no windows-932 converter: ") +
                                     u_errorName(error));
        }
        ucnv_setToUCallBack(opened.get(), SubstituteReplacementCharacter, nullptr, nullptr, nullptr,
                            &error);
        ThrowOnFailure(error);
        return opened;
    }();
    return converter.get();
}

bool IsAscii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

// ICU's answer for each code of a single or a double byte, asked once per thread: names are short
// runs of such codes, and each call into the converter costs more than the few codes it decodes.
// Only an answer of one UTF-16 unit other than U+FFFD is used. The converter starts afresh after
// each whole valid code, so a run of such codes decodes as each code does alone; a run with
// anything else in it, a bad byte or a first byte without its second, goes to ICU whole.
class DecodedCodes {
public:
    // Appends the run of bytes from 0x80 up that starts at from to text and returns where the run
    // ends; or nothing, with text as it was, when ICU must decode the run whole.
    std::optional<std::size_t> Decode(std::string_view bytes, std::size_t from,
                                      std::u16string& text) {
        const std::size_t start = text.size();
        std::size_t i = from;
        while (i < bytes.size() && !IsAscii(bytes[i])) {
            const bool pair = IsCp932LeadByte(bytes[i]);
            if (pair && (i + 1 == bytes.size() || !IsCp932TrailByte(bytes[i + 1]))) {
                text.resize(start);
                return std::nullopt;
            }
            const std::string_view code = bytes.substr(i, pair ? 2 : 1);
            char16_t& unit = units_[IndexOf(code)];
            if (unit == kNotAsked) {
                unit = Ask(code);
            }
            if (unit == kDecodedInRun) {
                text.resize(start);
                return std::nullopt;
            }
            text.push_back(unit);
            i += code.size();
        }
        return i;
    }

private:
    static constexpr char16_t kNotAsked = 0;
    // The answer ICU gives for bad bytes, so no valid code has it.
    static constexpr char16_t kDecodedInRun = 0xFFFD;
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

    static char16_t Ask(std::string_view code) {
        UChar units[2];
        UErrorCode error = U_ZERO_ERROR;
        const int32_t length = ucnv_toUChars(Cp932Converter(), units, 2, code.data(),
                                             static_cast<int32_t>(code.size()), &error);
        ThrowOnFailure(error);
        const bool one = length == 1 && units[0] != kNotAsked && !U16_IS_SURROGATE(units[0]);
        return one ? units[0] : kDecodedInRun;
    }

    std::vector<char16_t> units_ = std::vector<char16_t>(kCodes, kNotAsked);
};

// Appends the run of bytes from 0x80 up that starts at from, with the second bytes of its
// double-byte characters, which may lie below 0x80; returns where the run ends.
std::size_t DecodeRun(std::string_view bytes, std::size_t from, std::u16string& text) {
    thread_local DecodedCodes codes;
    if (const std::optional<std::size_t> end = codes.Decode(bytes, from, text)) {
        return *end;
    }
    std::size_t end = from;
    while (end < bytes.size() && !IsAscii(bytes[end])) {
        const bool pair =
            IsCp932LeadByte(bytes[end]) && end + 1 < bytes.size() && IsCp932TrailByte(bytes[end + 1]);
        end += pair ? 2 : 1;
    }
    const std::string_view run = bytes.substr(from, end - from);
    const std::size_t start = text.size();
    // One CP932 byte never gives more than one UTF-16 unit.
    text.resize(start + run.size());
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length =
        ucnv_toUChars(Cp932Converter(), text.data() + start, static_cast<int32_t>(run.size()),
                      run.data(), static_cast<int32_t>(run.size()), &error);
    ThrowOnFailure(error);
    text.resize(start + static_cast<std::size_t>(length));
    return end;
}

void EncodeRun(std::u16string_view run, Cp932Encoding& result) {
    UConverter* converter = Cp932Converter();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter, RecordUnmappable, &result.unmappable, nullptr, nullptr,
                          &error);
    ThrowOnFailure(error);
    const std::size_t start = result.bytes.size();
    // A UTF-16 unit gives at most two CP932 bytes.
    result.bytes.resize(start + run.size() * 2);
    const int32_t length = ucnv_fromUChars(
        converter, result.bytes.data() + start, static_cast<int32_t>(run.size() * 2),
        reinterpret_cast<const UChar*>(run.data()), static_cast<int32_t>(run.size()), &error);
    ThrowOnFailure(error);
    result.bytes.resize(start + static_cast<std::size_t>(length));
}

// The codes Windows stores for the JIS forms that Linux input methods type.
std::optional<std::string_view> WindowsCodeForTyped(char16_t character) {
    switch (character) {
        case u'\u301c':  // 〜
            return "\x81\x60";
        case u'\u2016':  // ‖
            return "\x81\x61";
        case u'\u2212':  // −
            return "\x81\x7c";
        case u'\u00a2':  // ¢
            return "\x81\x91";
        case u'\u00a3':  // £
            return "\x81\x92";
        case u'\u00ac':  // ¬
            return "\x81\xca";
        case u'\u2014':  // —
            return "\x81\x5c";
    }
    return std::nullopt;
}

Cp932Encoding Encode(std::u16string_view text, bool typed) {
    Cp932Encoding result;
    result.bytes.reserve(text.size() * 2);
    const auto passesThrough = [typed](char16_t c) {
        return c < 0x80 || (typed && WindowsCodeForTyped(c));
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c < 0x80) {
            result.bytes.push_back(static_cast<char>(c));
            ++i;
        } else if (const auto code = typed ? WindowsCodeForTyped(c) : std::nullopt) {
            result.bytes += *code;
            ++i;
        } else {
            const std::size_t start = i;
            while (i < text.size() && !passesThrough(text[i])) {
                ++i;
            }
            EncodeRun(text.substr(start, i - start), result);
        }
    }
    return result;
}

}  // namespace

std::u16string Cp932ToUtf16(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    Cp932ToUtf16Part(bytes, 0, bytes.size(), text);
    return text;
}

// A part ends only where a run of bytes from 0x80 up ends, since ICU reads a run as a whole.
std::size_t Cp932ToUtf16Part(std::string_view bytes, std::size_t from, std::size_t atLeast,
                             std::u16string& text) {
    const std::size_t wanted = atLeast < bytes.size() - from ? from + atLeast : bytes.size();
    std::size_t i = from;
    while (i < wanted) {
        if (IsAscii(bytes[i])) {
            text.push_back(static_cast<char16_t>(bytes[i]));
            ++i;
            continue;
        }
        i = DecodeRun(bytes, i, text);
    }
    return i;
}

std::string Cp932ToUtf8(std::string_view bytes) {
    const std::u16string utf16 = Cp932ToUtf16(bytes);
    // A UTF-16 unit gives at most three UTF-8 bytes.
    std::string utf8(utf16.size() * 3, '\0');
    int32_t utf8Length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &utf8Length,
                reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()),
                &error);
    ThrowOnFailure(error);
    utf8.resize(static_cast<std::size_t>(utf8Length));
    return utf8;
}

Cp932Encoding Utf16ToCp932(std::u16string_view text) { return Encode(text, false); }

namespace {

// Invalid UTF-8 becomes U+FFFD, which CP932 cannot hold, so it is reported.
std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string utf16(utf8.size(), u'\0');
    int32_t utf16Length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()),
                         &utf16Length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD,
                         nullptr, &error);
    ThrowOnFailure(error);
    utf16.resize(static_cast<std::size_t>(utf16Length));
    return utf16;
}

}  // namespace

Cp932Encoding Utf8ToCp932(std::string_view utf8) { return Encode(Utf8ToUtf16(utf8), false); }

Cp932Encoding TypedTextToCp932(std::u16string_view text) { return Encode(text, true); }

Cp932Encoding TypedTextToCp932(std::string_view utf8) { return Encode(Utf8ToUtf16(utf8), true); }

}  // namespace kanadex
