#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kanadex {

// Shift-JIS as Microsoft's code page 932 maps it. Decoding is for showing only: several CP932
// codes share one Unicode character, so stored bytes are never recomputed from shown text.

// Inline, since the search's fold asks for every byte of a file.
inline bool IsCp932LeadByte(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Whether byte may follow a first byte as the second byte of a code.
inline bool IsCp932TrailByte(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// Invalid bytes come out as U+FFFD.
std::u16string Cp932ToUtf16(std::string_view bytes);
std::string Cp932ToUtf8(std::string_view bytes);

// Decodes bytes from the offset from on and appends them to text, stopping at the first place at
// least atLeast bytes further where decoding can stop; returns that place. Decoding a text in
// parts gives what decoding it whole gives, so a reader can decode only as far as it reads.
std::size_t Cp932ToUtf16Part(std::string_view bytes, std::size_t from, std::size_t atLeast,
                             std::u16string& text);

struct Cp932Encoding {
    std::string bytes;
    std::vector<char32_t> unmappable;  // each character CP932 cannot hold, in text order
};

// Nothing is substituted: check unmappable before using bytes. Paths go through these, since a
// file name must name the same file after a round trip.
Cp932Encoding Utf16ToCp932(std::u16string_view text);
Cp932Encoding Utf8ToCp932(std::string_view utf8);

// Text a person typed. Input methods and web pages on Linux give the JIS forms of a few
// characters (〜 U+301C, ‖, −, ¢, £, ¬, —) where Windows gives the code page's own; these are
// stored as the codes Windows stores for them. Nothing else is substituted.
Cp932Encoding TypedTextToCp932(std::u16string_view text);
// The same for text that came in as UTF-8: another program's file, or one a person saved
// from a Linux editor.
Cp932Encoding TypedTextToCp932(std::string_view utf8);

}  // namespace kanadex
