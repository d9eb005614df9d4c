#include "platform/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <memory>
#include <stdexcept>

namespace kanadex {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's "windows-932" is Microsoft's table: 0x5C is the backslash, 0x8160 is U+FF5E, and the NEC
// and IBM extensions decode. Its own substitution for a bad single byte is U+001A, which would
// look like text; every bad sequence comes out as U+FFFD instead.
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

Converter OpenCp932() {
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open("windows-932", &error));
    if (U_FAILURE(error)) {
        throw std::runtime_error(std::string("ICU has no windows-932 converter: ") +
                                 u_errorName(error));
    }
    return converter;
}

void ThrowOnFailure(UErrorCode error) {
    if (U_FAILURE(error)) {
        throw std::runtime_error(std::string("code page conversion failed: ") + u_errorName(error));
    }
}

}  // namespace

std::u16string Cp932ToUtf16(std::string_view bytes) {
    Converter converter = OpenCp932();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), SubstituteReplacementCharacter, nullptr, nullptr, nullptr,
                        &error);
    ThrowOnFailure(error);

    // One CP932 byte never gives more than one UTF-16 unit.
    std::u16string utf16(bytes.size(), u'\0');
    const int32_t utf16Length =
        ucnv_toUChars(converter.get(), utf16.data(), static_cast<int32_t>(utf16.size()),
                      bytes.data(), static_cast<int32_t>(bytes.size()), &error);
    ThrowOnFailure(error);
    utf16.resize(static_cast<std::size_t>(utf16Length));
    return utf16;
}

std::string Cp932ToUtf8(std::string_view bytes) {
    const std::u16string utf16 = Cp932ToUtf16(bytes);
    const auto utf16Length = static_cast<int32_t>(utf16.size());
    UErrorCode error = U_ZERO_ERROR;

    // A UTF-16 unit gives at most three UTF-8 bytes.
    std::string utf8(utf16.size() * 3, '\0');
    int32_t utf8Length = 0;
    u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &utf8Length, utf16.data(),
                utf16Length, &error);
    ThrowOnFailure(error);
    utf8.resize(static_cast<std::size_t>(utf8Length));
    return utf8;
}

Cp932Encoding Utf8ToCp932(std::string_view utf8) {
    // Invalid UTF-8 becomes U+FFFD here, which CP932 cannot hold, so it is reported below.
    UErrorCode error = U_ZERO_ERROR;
    std::u16string utf16(utf8.size(), u'\0');
    int32_t utf16Length = 0;
    u_strFromUTF8WithSub(utf16.data(), static_cast<int32_t>(utf16.size()), &utf16Length,
                         utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &error);
    ThrowOnFailure(error);

    Cp932Encoding result;
    Converter converter = OpenCp932();
    ucnv_setFromUCallBack(converter.get(), RecordUnmappable, &result.unmappable, nullptr, nullptr,
                          &error);
    ThrowOnFailure(error);

    // A UTF-16 unit gives at most two CP932 bytes.
    result.bytes.resize(static_cast<std::size_t>(utf16Length) * 2);
    const int32_t length = ucnv_fromUChars(converter.get(), result.bytes.data(),
                                           static_cast<int32_t>(result.bytes.size()), utf16.data(),
                                           utf16Length, &error);
    ThrowOnFailure(error);
    result.bytes.resize(static_cast<std::size_t>(length));
    return result;
}

}  // namespace kanadex
