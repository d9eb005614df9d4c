#include "settings/ini_file.h"

#include "platform/file_io.h"
#include "platform/path_parts.h"
#include "platform/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <system_error>
#include <utility>

namespace kanadex {
namespace {

// A value longer than this comes back cut, as from a 2048-byte buffer with its terminator.
constexpr std::size_t kMaxValueBytes = 2047;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// Lines keep their own ends (CR LF, LF or a lone CR) so that unchanged lines are saved as read.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

std::string_view Content(std::string_view line) {
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

// The "]" is looked for by whole characters: it is also the second byte of "ゾ" (83 5D).
std::optional<std::string_view> SectionName(std::string_view content) {
    const std::string_view text = TrimBlanks(content);
    if (text.empty() || text.front() != '[') {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == ']') {
            return TrimBlanks(text.substr(1, i - 1));
        }
        if (IsCp932LeadByte(text[i])) {
            ++i;
        }
    }
    return std::nullopt;
}

// Where a key's value stands in its line: after the first "=", without the blanks around it.
struct ValueSpan {
    std::size_t begin;
    std::size_t end;
};

ValueSpan FindValue(std::string_view content, std::size_t equals) {
    std::size_t begin = equals + 1;
    while (begin < content.size() && IsBlank(content[begin])) {
        ++begin;
    }
    std::size_t end = content.size();
    while (end > begin && IsBlank(content[end - 1])) {
        --end;
    }
    return {begin, end};
}

struct Lookup {
    std::optional<std::size_t> keyLine;
    // The last key line of the section, or its header when it has none: a new key goes after it,
    // before the blank lines and comments that end the section.
    std::optional<std::size_t> lastLineOfSection;
};

// Only the first section of a name counts, for reading and writing alike.
Lookup Find(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
    Lookup found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view content = Content(lines[i]);
        if (const auto name = SectionName(content)) {
            if (found.lastLineOfSection) {
                break;
            }
            if (SameName(*name, section)) {
                found.lastLineOfSection = i;
            }
            continue;
        }
        const std::size_t equals = content.find('=');
        if (!found.lastLineOfSection || equals == std::string_view::npos) {
            continue;
        }
        found.lastLineOfSection = i;
        if (SameName(TrimBlanks(content.substr(0, equals)), key)) {
            found.keyLine = i;
            break;
        }
    }
    return found;
}

bool IsQuoted(std::string_view value) {
    return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
           value.back() == value.front();
}

std::string NewKeyLine(std::string_view key, std::string_view value) {
    return std::string(key) + "=" + std::string(value) + "\r\n";
}

void EnsureLineEnd(std::string& line) {
    if (line.empty() || (line.back() != '\n' && line.back() != '\r')) {
        line += "\r\n";
    }
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    // from_chars takes a "-" but no "+".
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return std::nullopt;
        }
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Unsigned, so that from_chars takes no sign and $FFFFFFFF is -1.
std::optional<std::int32_t> ParseHex(std::string_view digits) {
    std::uint32_t bits = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(bits);
}

// Blanks, then a decimal number with an optional sign, or a hexadecimal one behind "$", "x",
// "X", "0x" or "0X" without a sign; the whole text must be used.
std::optional<std::int32_t> ParseInteger(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    for (const std::string_view prefix : {"$", "x", "X", "0x", "0X"}) {
        if (text.starts_with(prefix)) {
            return ParseHex(text.substr(prefix.size()));
        }
    }
    return ParseDecimal(text);
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    try {
        const FileDescriptor file(OpenRegularFile(path_, O_RDONLY));
        lines_ = SplitLines(ReadAll(file.get()));
    } catch (const std::system_error& e) {
        if (e.code().value() != ENOENT) {
            readError_ = e.code().value();
        }
    }
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    const Lookup found = Find(lines_, section, key);
    if (!found.keyLine) {
        return std::string(def);
    }
    const std::string_view content = Content(lines_[*found.keyLine]);
    const ValueSpan span = FindValue(content, content.find('='));
    std::string_view value = content.substr(span.begin, span.end - span.begin);
    if (IsQuoted(value)) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value.substr(0, kMaxValueBytes));
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t def) const {
    // "0x" and "0X" are prefixes of their own here, so they need no rewriting to "$" first.
    return ParseInteger(ReadString(section, key, "")).value_or(def);
}

void IniFile::WriteString(std::string_view section, std::string_view key,
                          std::string_view plainValue) {
    // Reading takes one pair of matching quotes off a value, so a value that has such a pair of
    // its own is written inside another one, to read back as it was.
    const std::string value =
        IsQuoted(plainValue) ? '"' + std::string(plainValue) + '"' : std::string(plainValue);
    const Lookup found = Find(lines_, section, key);
    if (found.keyLine) {
        std::string& line = lines_[*found.keyLine];
        const std::string_view content = Content(line);
        const ValueSpan span = FindValue(content, content.find('='));
        line.replace(span.begin, span.end - span.begin, value);
    } else if (found.lastLineOfSection) {
        EnsureLineEnd(lines_[*found.lastLineOfSection]);
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*found.lastLineOfSection + 1),
                      NewKeyLine(key, value));
    } else {
        if (!lines_.empty()) {
            EnsureLineEnd(lines_.back());
        }
        lines_.push_back("[" + std::string(section) + "]\r\n");
        lines_.push_back(NewKeyLine(key, value));
    }
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::Save() const {
    if (readError_ != 0) {
        ThrowErrno(readError_, "cannot read " + path_);
    }
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
    }
    ReplaceFileAtomically(path_, text);
}

}  // namespace kanadex
