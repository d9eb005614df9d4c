#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kanadex {

// A record line is seven comma-separated fields of Shift-JIS bytes:
// key, name, four details and the memo, whose lines are joined by "<BR>".
// Nothing is quoted or escaped; these functions never decode the bytes.

// Field n (from 1); past the last comma every n gives the text after it.
std::string GetField(std::string_view line, int n);
// The same field as a view into line, for reading many lines without copying them.
std::string_view GetFieldView(std::string_view line, int n);

// Whether field 1, the text before the first comma or the whole line, is key, which holds no
// comma. Reads and walks of a file call this for every line, so the byte after the key is looked
// at first, which tells most lines apart, and the key's few bytes are compared in a loop rather
// than by a call.
inline bool FieldOneIs(std::string_view line, std::string_view key) {
    if (line.size() > key.size() ? line[key.size()] != ',' : line.size() != key.size()) {
        return false;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (line[i] != key[i]) {
            return false;
        }
    }
    return true;
}

std::string ComposeLine(std::string_view key, std::string_view name, std::string_view detail1,
                        std::string_view detail2, std::string_view detail3,
                        std::string_view detail4, std::string_view memoField);

// Splits at "<br>" in any letter case; an empty field is one empty line.
std::vector<std::string> MemoLinesFromField(std::string_view memoField);

// Joins with "<BR>"; no lines and one empty line both give the empty field.
std::string MemoFieldFromLines(const std::vector<std::string>& lines);

}  // namespace kanadex
