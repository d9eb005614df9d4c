/*
 * Reads what a data file's header lines say about captions and tabs, and brings UTF-8 text from
 * other programs into the CP932 form of the records. ContactsHeaderFrom fills a ContactsHeader,
 * deriving its fields from the captions through FieldForCaption; its customTabs flag then decides
 * what TabKeys and ShowsKey answer. StoreText returns the bytes together with the characters it
 * could not store, a list that CharactersText can put into words. Captions and keys are CP932,
 * while StoreText and SplitLines take UTF-8, so the two must not be mixed.
 */
#include "contacts_core/contact_fields.h"

#include "platform/code_page.h"
#include "records/record_line.h"
#include "contacts_core/reading_key.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace kanadex {
namespace {

// Changes ASCII letters only, whatever the locale. Every byte of a multi-byte UTF-8 character is
// 0x80 or above and passes untouched, so "Eメール" becomes "eメール".
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return lower;
}

// Header lines 2 to 6 name the group keys "1" to "5", lines 7 to 16 the custom keys "6" to "15".
constexpr std::size_t kTabKeys = 15;

// This and the next text are put into UTF-8 text before it is converted, so they must be UTF-8 as
// well, not CP932.
constexpr char kFullWidthComma[] = "、";
constexpr char kGeta[] = "〓";

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// The whole caption must match, not a part of it: "TEL" is Voice, but "Tel 2" finds no match and
// gives None. The words compared with must be in lower case, since the caption has been lowered.
CardField FieldForCaption(std::string_view caption) {
    const std::string text = Lower(Cp932ToUtf8(caption));
    for (const char* voice : {"電話", "tel", "phone"}) {
        if (text == voice) return CardField::Voice;
    }
    if (text == "fax") return CardField::Fax;
    for (const char* mail : {"メール", "mail", "e-mail", "eメール"}) {
        if (text == mail) return CardField::Mail;
    }
    for (const char* cell : {"携帯", "mobile", "ケータイ"}) {
        if (text == cell) return CardField::Cell;
    }
    return CardField::None;
}

ContactsHeader ContactsHeaderFrom(const LineList& lines) {
    LineList headerLines;
    for (const std::string_view line : lines) {
        // Header lines are picked by their key wherever they stand in the file, so the positions
        // used below count header lines only.
        if (GetFieldView(line, 1) == "0") {
            headerLines.push_back(line);
        }
    }
    ContactsHeader header;
    // Without a header line the usual captions apply, customTabs stays false and no tab has a
    // caption.
    if (headerLines.empty()) {
        header.captions = {"Tel", "Fax", "Mail", "\x8c\x67\x91\xd1"};  // 携帯
    } else {
        for (int i = 0; i < 4; ++i) {
            header.captions[i] = GetField(headerLines.front(), i + 3);
        }
        // The first header line tells the two layouts apart by its second field: empty means named
        // tabs.
        header.customTabs = GetFieldView(headerLines.front(), 2).empty();
        // Header line j names key j, stored at j - 1. A short header simply leaves the later keys
        // without a caption, and lines beyond the fifteenth key are ignored.
        for (std::size_t j = 1; j < headerLines.size() && j <= kTabKeys; ++j) {
            header.tabCaptions.push_back(GetField(headerLines[j], 2));
        }
    }
    for (int i = 0; i < 4; ++i) {
        header.fields[i] = FieldForCaption(header.captions[i]);
    }
    return header;
}

// Entry k belongs to key k + 1, compared as decimal text, so "1" finds the first caption and "01"
// finds none.
std::string ContactsHeader::TabCaption(std::string_view key) const {
    for (std::size_t k = 0; k < tabCaptions.size(); ++k) {
        if (key == std::to_string(k + 1)) {
            return tabCaptions[k];
        }
    }
    return {};
}

bool ContactsHeader::ShowsKey(std::string_view key) const {
    const std::vector<std::string> keys = TabKeys();
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
        return true;
    }
    // A kana key counts only if, read as a reading, it leads back to itself. A kana that is filed
    // under another key is refused, and so is one that gives no key at all.
    return !customTabs && !key.empty() && KeyFromReading(Cp932ToUtf8(key)) == key;
}

std::vector<std::string> ContactsHeader::TabKeys() const {
    std::vector<std::string> keys;
    // With named tabs this yields "6" to "15" and then "1" to "5", the groups standing last.
    // Otherwise it counts from "1" to "15" and the resize below keeps the first five.
    for (int key = customTabs ? 6 : 1; key <= 15; ++key) {
        keys.push_back(std::to_string(key));
    }
    if (customTabs) {
        for (int key = 1; key <= 5; ++key) {
            keys.push_back(std::to_string(key));
        }
    } else {
        keys.resize(5);
    }
    return keys;
}

StoredText StoreText(std::string_view utf8, bool substitute) {
    // Numbers and addresses are mostly plain ASCII, which CP932 holds as it is.
    const bool plain = std::all_of(utf8.begin(), utf8.end(), [](char c) {
        // A byte of a multi-byte character fails this test whether char is signed or not. The
        // comma is ASCII too but separates the fields of a record, so it needs the long way. Empty
        // text passes and is returned empty.
        return c >= 0x20 && c < 0x7F && c != ',';
    });
    if (plain) {
        return {std::string(utf8), {}};
    }
    std::string text;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == ',') {
            text += kFullWidthComma;
        } else if (IsLineBreak(utf8[i])) {
            text += ' ';
            // CR LF is one break and gives one blank: "a\r\nb" becomes "a b".
            if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
                ++i;
            }
        } else {
            text += utf8[i];
        }
    }
    Cp932Encoding encoded = TypedTextToCp932(std::string_view(text));
    StoredText stored{std::move(encoded.bytes), std::move(encoded.unmappable)};
    // Ctrl-Z would end the file for every reader, NUL the text for many: neither is stored.
    for (const char control : {'\x1a', '\0'}) {
        if (stored.bytes.find(control) != std::string::npos) {
            stored.unstorable.push_back(static_cast<char32_t>(control));
            // Removing single bytes cannot split a double-byte character, since CP932 trail bytes
            // start at 0x40.
            std::erase(stored.bytes, control);
        }
    }
    if (stored.unstorable.empty() || !substitute) {
        return stored;
    }
    // Again, with each character that could not be stored replaced by 〓.
    std::string replaced;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c = 0;
        // U8_NEXT moves i past one character and gives a negative c for malformed bytes, which are
        // replaced as well. In "A🎂B" the cake runs from 1 to 5, and the result is "A〓B".
        U8_NEXT(bytes, i, length, c);
        const bool bad = c < 0 || std::find(stored.unstorable.begin(), stored.unstorable.end(),
                                            static_cast<char32_t>(c)) != stored.unstorable.end();
        if (bad) {
            replaced += kGeta;
        } else {
            replaced.append(text, static_cast<std::size_t>(start),
                            static_cast<std::size_t>(i - start));
        }
    }
    // Only the bytes are replaced. unstorable keeps its entries, so the caller can still tell
    // which characters were lost.
    stored.bytes = TypedTextToCp932(std::string_view(replaced)).bytes;
    return stored;
}

std::string CharactersText(const std::vector<char32_t>& characters) {
    std::string text;
    for (const char32_t c : characters) {
        text += text.empty() ? "" : " ";
        // A control character would be invisible or break the message, so its code stands alone.
        // "U+001A" and its end mark fit the eight bytes.
        if (c < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            text += code;
            continue;
        }
        char bytes[U8_MAX_LENGTH];
        std::int32_t length = 0;
        // The macro checks neither the character nor the buffer, so c must be a valid code point;
        // U8_MAX_LENGTH leaves room for the longest.
        U8_APPEND_UNSAFE(bytes, length, c);
        text.append(bytes, static_cast<std::size_t>(length));
        // What CP932 cannot hold, the window's face often cannot draw either: its code point
        // names it all the same.
        char code[16];
        std::snprintf(code, sizeof code, " (U+%04X)", static_cast<unsigned>(c));
        text += code;
    }
    return text;
}

std::vector<std::string> SplitLines(std::string_view utf8) {
    // Starts with one line, so empty text gives one empty line and a break at the end gives an
    // empty last line: "a\r\nb\n" becomes "a", "b" and "".
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (IsLineBreak(utf8[i])) {
            if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
                ++i;
            }
            lines.emplace_back();
        } else {
            lines.back() += utf8[i];
        }
    }
    return lines;
}

}  // namespace kanadex
