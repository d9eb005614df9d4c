#include "contacts_core/vcard_reader.h"

#include "platform/code_page.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>

namespace kanadex {
namespace {

std::string Upper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return upper;
}

bool SameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return (x >= 'a' && x <= 'z' ? x - 'a' + 'A' : x) ==
               (y >= 'a' && y <= 'z' ? y - 'a' + 'A' : y);
    });
}

[[noreturn]] void Fail(int line, const std::string& why) {
    throw VCardError(std::to_string(line) + " 行目: " + why);
}

// The physical lines of a file one by one, where they stand, without a list of them all: a file
// of a million cards is read in little more memory than its bytes and its cards take.
class PhysicalLines {
public:
    explicit PhysicalLines(std::string_view bytes) : rest_(bytes) {
        if (rest_.starts_with("\xEF\xBB\xBF")) {
            rest_.remove_prefix(3);
        }
        Advance();
    }

    bool AtEnd() const { return ended_; }
    std::string_view text() const { return text_; }
    int number() const { return number_; }

    void Advance() {
        ended_ = rest_.empty();
        if (ended_) {
            return;
        }
        const std::size_t end = rest_.find('\n');
        text_ = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        if (text_.ends_with('\r')) {
            text_.remove_suffix(1);
        }
        ++number_;
    }

private:
    std::string_view rest_;
    std::string_view text_;
    int number_ = 0;
    bool ended_ = false;
};

// A file of UTF-16 or UTF-32 has a zero byte beside each ASCII letter; read as bytes, its first
// line would be called a line outside any card.
std::optional<std::string_view> WideEncodingOf(std::string_view bytes) {
    if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
        bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4)) ||
        (bytes.size() >= 4 && bytes[0] != '\0' &&
         bytes.substr(1, 3) == std::string_view("\0\0\0", 3)) ||
        (bytes.size() >= 4 && bytes.substr(0, 3) == std::string_view("\0\0\0", 3) &&
         bytes[3] != '\0')) {
        return "UTF-32";
    }
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
        (bytes.size() >= 2 && (bytes[0] == '\0') != (bytes[1] == '\0'))) {
        return "UTF-16";
    }
    return std::nullopt;
}

// The longest line of a text value that a field or a memo line takes: what the window can show.
constexpr std::size_t kMaxValueLine = 4096;

// Values that are data, not text: nothing here shows them, and they may be long.
bool IsData(std::string_view name) {
    return name == "PHOTO" || name == "LOGO" || name == "KEY" || name == "SOUND";
}

// A text value becomes a field or memo lines, which hold no control character: one is named as
// what it is, not as a character Shift-JIS lacks. Line breaks part memo lines, a tab is text.
// The escape \n is taken for a line break whatever the version, which only lets a 2.1 value a
// little more.
void CheckText(const VCardProperty& property, int line, int cardLine) {
    std::size_t lineStart = 0;
    const std::string& value = property.value;
    for (std::size_t i = 0; i <= value.size(); ++i) {
        const auto c = i < value.size() ? static_cast<unsigned char>(value[i]) : '\n';
        const bool escapedBreak = c == '\\' && property.backslashEscapes && i + 1 < value.size() &&
                                  (value[i + 1] == 'n' || value[i + 1] == 'N');
        if (c == '\n' || c == '\r' || escapedBreak) {
            if (i - lineStart > kMaxValueLine) {
                Fail(line, property.name + " の値が " + std::to_string(kMaxValueLine) +
                               " バイトを超えています (" + std::to_string(cardLine) +
                               " 行目からの vCard)");
            }
            i += escapedBreak ? 1 : 0;
            lineStart = i + 1;
        } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "U+%04X", c);
            Fail(line, property.name + " の値に制御文字 " + code + " があります (" +
                           std::to_string(cardLine) + " 行目からの vCard)");
        }
    }
}

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        char32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        const char32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string text;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            text += byte;
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Quoted-printable: "=XX" is a byte, "=" at a line's end joins it to the next.
std::string DecodeQuotedPrintable(std::string_view value, int line) {
    std::string bytes;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '=') {
            bytes += value[i];
            continue;
        }
        if (value.substr(i + 1).starts_with("\r\n")) {
            i += 2;
            continue;
        }
        const int high = i + 1 < value.size() ? HexDigit(value[i + 1]) : -1;
        const int low = i + 2 < value.size() ? HexDigit(value[i + 2]) : -1;
        if (high < 0 || low < 0) {
            Fail(line, "quoted-printable の「=」のあとが16進数の2桁ではありません");
        }
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return bytes;
}

std::string Decode(std::string_view bytes, std::string_view charset, int line) {
    const std::string name = Upper(charset);
    if (name.empty()) {
        return IsValidUtf8(bytes) ? std::string(bytes) : Cp932ToUtf8(bytes);
    }
    if (name == "UTF-8") {
        if (!IsValidUtf8(bytes)) {
            Fail(line, "CHARSET=UTF-8 の値が UTF-8 ではありません");
        }
        return std::string(bytes);
    }
    if (name == "SHIFT_JIS" || name == "SHIFT-JIS" || name == "SJIS" || name == "CP932" ||
        name == "WINDOWS-31J" || name == "MS932") {
        return Cp932ToUtf8(bytes);
    }
    if (name == "ISO-8859-1" || name == "US-ASCII") {
        return Latin1ToUtf8(bytes);
    }
    Fail(line, "読めない文字コードです: CHARSET=" + std::string(charset));
}

// The text up to the first separator outside double quotes, taken off the front of text with
// the separator; the last piece leaves text without data.
std::string_view NextOutsideQuotes(std::string_view& text, char separator) {
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == separator && !quoted) {
            const std::string_view piece = text.substr(0, i);
            text.remove_prefix(i + 1);
            return piece;
        }
    }
    const std::string_view piece = text;
    text = {};
    return piece;
}

std::string Unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

VCardParameter ParseParameter(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        const std::string bare = Upper(text);
        const bool encoding = bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" ||
                              bare == "7BIT";
        return {encoding ? "ENCODING" : "TYPE", std::string(text)};
    }
    return {Upper(text.substr(0, equals)), Unquoted(text.substr(equals + 1))};
}

// The name and parameters before the first colon outside quotes, the value after it.
struct ContentLine {
    VCardProperty property;
    std::string_view rawValue;
};

ContentLine Parse(std::string_view line, int number) {
    bool quoted = false;
    std::size_t colon = std::string_view::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string_view::npos) {
        Fail(number, "「:」のない行です");
    }
    std::string_view head = line.substr(0, colon);
    std::string_view name = NextOutsideQuotes(head, ';');
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
        name.remove_prefix(dot + 1);
    }
    if (name.empty()) {
        Fail(number, "項目の名前がありません");
    }
    ContentLine content;
    content.property.name = Upper(name);
    while (head.data() != nullptr) {
        if (const std::string_view parameter = NextOutsideQuotes(head, ';'); !parameter.empty()) {
            content.property.parameters.push_back(ParseParameter(parameter));
        }
    }
    content.rawValue = line.substr(colon + 1);
    return content;
}

int Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Base64 as vCards write it, blanks of folded lines among the digits.
std::string DecodeBase64(std::string_view value, int line) {
    std::string bytes;
    unsigned bits = 0;
    int held = 0;
    int padding = 0;
    for (const char c : value) {
        if (c == ' ' || c == '\t') {
            continue;
        }
        const int digit = Base64Digit(c);
        if (c == '=' && padding < 2) {
            ++padding;
            continue;
        }
        if (digit < 0 || padding > 0) {
            Fail(line, "BASE64 の値が正しくありません");
        }
        bits = (bits << 6) | static_cast<unsigned>(digit);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    return bytes;
}

// Binary values (a photo, a sound) stay as written: nothing here shows them.
bool IsBinary(const VCardProperty& property) {
    const std::string encoding = Upper(property.Parameter("ENCODING"));
    return encoding == "BASE64" || encoding == "B";
}

// Whether a line's parameters, before its first colon, ask for quoted-printable.
bool IsQuotedPrintableLine(std::string_view line) {
    constexpr std::string_view kQuotedPrintable = "QUOTED-PRINTABLE";
    const std::string_view head = line.substr(0, line.find(':'));
    for (std::size_t at = 0; at + kQuotedPrintable.size() <= head.size(); ++at) {
        if (SameLetters(head.substr(at, kQuotedPrintable.size()), kQuotedPrintable)) {
            return true;
        }
    }
    return false;
}

bool IsFoldedOn(std::string_view text) {
    return !text.empty() && (text.front() == ' ' || text.front() == '\t');
}

}  // namespace

bool VCardProperty::HasType(std::string_view type) const {
    for (const VCardParameter& p : parameters) {
        if (p.name == "TYPE") {
            for (std::string_view values = p.value; values.data() != nullptr;) {
                if (SameLetters(NextOutsideQuotes(values, ','), type)) {
                    return true;
                }
            }
        }
    }
    return false;
}

std::string VCardProperty::Parameter(std::string_view parameter) const {
    for (const VCardParameter& p : parameters) {
        if (p.name == parameter) {
            return p.value;
        }
    }
    return {};
}

const VCardProperty* VCard::Find(std::string_view name) const {
    for (const VCardProperty& property : properties) {
        if (property.name == name) {
            return &property;
        }
    }
    return nullptr;
}

std::vector<const VCardProperty*> VCard::All(std::string_view name) const {
    std::vector<const VCardProperty*> found;
    for (const VCardProperty& property : properties) {
        if (property.name == name) {
            found.push_back(&property);
        }
    }
    return found;
}

std::vector<VCard> ReadVCards(std::string_view bytes) {
    if (const std::optional<std::string_view> wide = WideEncodingOf(bytes)) {
        throw VCardError(std::string(*wide) +
                         " で保存されたファイルです。UTF-8 か Shift-JIS の vCard だけを読めます");
    }
    PhysicalLines lines(bytes);
    std::vector<VCard> cards;
    std::optional<VCard> card;
    while (!lines.AtEnd()) {
        const int number = lines.number();
        // Most lines are whole on their own and are read where they stand; only a line that
        // goes on is joined into unfolded.
        std::string_view logical = lines.text();
        std::string unfolded;
        // A quoted-printable value goes on after a line that ends in "=", on lines that need not
        // be indented and whose blanks are text; every other line is folded on indented lines.
        const auto goOn = [&](std::string_view separator, std::string_view more) {
            if (logical.data() != unfolded.data()) {
                unfolded.assign(logical);
            }
            unfolded.append(separator).append(more);
            logical = unfolded;
        };
        if (IsQuotedPrintableLine(logical)) {
            for (lines.Advance(); logical.ends_with('=') && !lines.AtEnd(); lines.Advance()) {
                goOn("\r\n", lines.text());
            }
        } else {
            for (lines.Advance(); !lines.AtEnd() && IsFoldedOn(lines.text()); lines.Advance()) {
                goOn("", lines.text().substr(1));
            }
        }
        if (logical.empty()) {
            continue;
        }
        ContentLine content = Parse(logical, number);
        VCardProperty& property = content.property;
        const std::string_view value = content.rawValue;

        if (property.name == "BEGIN") {
            if (!SameLetters(value, "VCARD")) {
                Fail(number, "BEGIN:VCARD ではありません");
            }
            if (card) {
                Fail(number, "前の vCard が END:VCARD で閉じられていません");
            }
            card.emplace();
            card->firstLine = number;
            continue;
        }
        if (!card) {
            Fail(number, "BEGIN:VCARD の外にある行です");
        }
        if (property.name == "END") {
            if (!SameLetters(value, "VCARD")) {
                Fail(number, "END:VCARD ではありません");
            }
            if (card->version.empty()) {
                Fail(card->firstLine, "VERSION のない vCard です");
            }
            const bool v21 = card->version == "2.1";
            for (VCardProperty& p : card->properties) {
                p.backslashEscapes = !v21;
            }
            // Every card of a large file is kept until the import is planned: no room to spare.
            card->properties.shrink_to_fit();
            cards.push_back(std::move(*card));
            card.reset();
            continue;
        }
        if (property.name == "VERSION") {
            if (value != "2.1" && value != "3.0" && value != "4.0") {
                Fail(number, "読めない版です: VERSION:" + std::string(value));
            }
            card->version = std::string(value);
            continue;
        }
        if (IsBinary(property)) {
            const std::string decoded = DecodeBase64(value, number);
            // Text in base64 is still text; only data stays as written.
            property.value = IsData(property.name)
                                 ? std::string(value)
                                 : Decode(decoded, property.Parameter("CHARSET"), number);
        } else {
            const std::string encoding = Upper(property.Parameter("ENCODING"));
            if (!encoding.empty() && encoding != "QUOTED-PRINTABLE" && encoding != "8BIT" &&
                encoding != "7BIT") {
                Fail(number, "読めない ENCODING です: " + encoding);
            }
            property.value = encoding == "QUOTED-PRINTABLE"
                                 ? Decode(DecodeQuotedPrintable(value, number),
                                          property.Parameter("CHARSET"), number)
                                 : Decode(value, property.Parameter("CHARSET"), number);
        }
        if (!IsData(property.name)) {
            CheckText(property, number, card->firstLine);
        }
        card->properties.push_back(std::move(property));
    }
    if (card) {
        Fail(card->firstLine, "END:VCARD のない vCard です");
    }
    return cards;
}

namespace {

// Without a separator the value is one text.
std::vector<std::string> Unescape(std::string_view value, bool backslashEscapes,
                                  std::optional<char> separator) {
    std::vector<std::string> components(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[i + 1];
            if (next == separator || next == ';' ||
                (backslashEscapes && (next == '\\' || next == ','))) {
                components.back() += next;
                ++i;
                continue;
            }
            if (backslashEscapes && (next == 'n' || next == 'N')) {
                components.back() += '\n';
                ++i;
                continue;
            }
        }
        if (c == separator) {
            components.emplace_back();
        } else {
            components.back() += c;
        }
    }
    return components;
}

}  // namespace

std::vector<std::string> VCardComponents(std::string_view value, bool backslashEscapes,
                                         char separator) {
    return Unescape(value, backslashEscapes, separator);
}

std::vector<std::string> VCardComponents(const VCardProperty& property, char separator) {
    return Unescape(property.value, property.backslashEscapes, separator);
}

std::string VCardText(const VCardProperty& property) {
    // Without a backslash there is nothing to unescape: most values are plain.
    if (property.value.find('\\') == std::string::npos) {
        return property.value;
    }
    return Unescape(property.value, property.backslashEscapes, std::nullopt).front();
}

}  // namespace kanadex
