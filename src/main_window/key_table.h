#pragma once

#include <array>
#include <optional>
#include <string>

namespace kanadex {

inline constexpr int kTabCount = 15;
inline constexpr int kFirstGroupTab = 10;
inline constexpr int kColumnCount = 5;

// The index key that a tab and column list; none for the empty cells of rows や and わ.
std::optional<std::string> KeyFor(int tabNo, int colNo, bool customTabs);

// What a column button shows on a tab. A button without caption keeps the one it had.
struct ColumnButton {
    std::optional<std::string> caption;
    bool visible = false;
};
std::array<ColumnButton, kColumnCount> ColumnButtonsFor(int tabNo, bool customTabs);

// The captions of tabs 0 .. 9 in kana mode.
const std::array<std::string, 10>& RowHeads();

}  // namespace kanadex
