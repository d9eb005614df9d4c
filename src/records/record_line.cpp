/*
 * Cuts record lines into fields, builds lines from fields, and turns the memo field into separate
 * lines and back. The work is done on raw bytes, since a comma byte, like "<", is never the second
 * byte of a Shift-JIS character. Neither joining function checks its input: a "<BR>" typed inside
 * a memo line comes back from the split as a line break.
 */
#include "records/record_line.h"

#include <cstddef>
#include <initializer_list>

namespace kanadex {
namespace {

constexpr std::string_view kLineBreakTag = "<BR>";

// Only the ASCII letters of the tag ignore case: a full-width "<br>" or one with a blank inside
// is ordinary memo text. A Shift-JIS second byte is never "<", so a "<" byte starts a character.
bool IsLineBreakTag(std::string_view text) {
    return text.size() >= kLineBreakTag.size() && text[0] == '<' &&
           (text[1] == 'b' || text[1] == 'B') && (text[2] == 'r' || text[2] == 'R') &&
           text[3] == '>';
}

}  // namespace

std::string GetField(std::string_view line, int n) { return std::string(GetFieldView(line, n)); }

std::string_view GetFieldView(std::string_view line, int n) {
    std::string_view rest = line;
    for (int i = 1;; ++i) {
        const std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos) {
            return rest;
        }
        // With "K,N,D" and n = 2, the first pass drops "K," and the second returns "N". An n below
        // 1 never matches, so it gives the last field.
        if (i == n) {
            return rest.substr(0, comma);
        }
        rest.remove_prefix(comma + 1);
    }
}

std::string ComposeLine(std::string_view key, std::string_view name, std::string_view detail1,
                        std::string_view detail2, std::string_view detail3,
                        std::string_view detail4, std::string_view memoField) {
    std::string line(key);
    for (const std::string_view field : {name, detail1, detail2, detail3, detail4, memoField}) {
        line += ',';
        line += field;
    }
    return line;
}

std::vector<std::string> MemoLinesFromField(std::string_view memoField) {
    std::vector<std::string> lines;
    std::size_t lineStart = 0;
    std::size_t pos = 0;
    while ((pos = memoField.find('<', pos)) != std::string_view::npos) {
        if (IsLineBreakTag(memoField.substr(pos))) {
            lines.emplace_back(memoField.substr(lineStart, pos - lineStart));
            pos += kLineBreakTag.size();
            lineStart = pos;
        } else {
            ++pos;
        }
    }
    // The text after the last tag is added even when empty, so "a<BR>" gives "a" and "", and the
    // result always has a line.
    lines.emplace_back(memoField.substr(lineStart));
    return lines;
}

std::string MemoFieldFromLines(const std::vector<std::string>& lines) {
    std::string field;
    for (const std::string& line : lines) {
        // Compares addresses, not text, so a line equal to the first still gets its tag: "a", "a"
        // gives "a<BR>a".
        if (&line != &lines.front()) {
            field += kLineBreakTag;
        }
        field += line;
    }
    return field;
}

}  // namespace kanadex
