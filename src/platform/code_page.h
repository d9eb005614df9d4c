#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kanadex {

// Shift-JIS as Microsoft's code page 932 maps it. Decoding is for showing only: several CP932
// codes share one Unicode character, so stored bytes are never recomputed from shown text.

// Invalid bytes come out as U+FFFD.
std::string Cp932ToUtf8(std::string_view bytes);
std::u16string Cp932ToUtf16(std::string_view bytes);

struct Cp932Encoding {
    std::string bytes;
    std::vector<char32_t> unmappable;  // each character CP932 cannot hold, in text order
};

// Text that a person typed (UTF-8). Nothing is substituted: check unmappable before using bytes.
Cp932Encoding Utf8ToCp932(std::string_view utf8);

}  // namespace kanadex
