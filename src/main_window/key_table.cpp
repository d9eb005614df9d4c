/*
 * Gives each tab and column its index key, and the column buttons their captions. In kana mode
 * tabs 0 to 9 read a table of CP932 characters by tab and column; otherwise the key is a decimal
 * number made from the tab alone. An empty cell means no key in KeyFor and a hidden button in
 * ColumnButtonsFor, so the two agree.
 */
#include "main_window/key_table.h"

#include <string_view>

namespace kanadex {

namespace {

// The kana rows by column, CP932; an empty cell has no key.
using KanaTable = std::array<std::array<std::string_view, kColumnCount>, 10>;
constexpr KanaTable kKanaKeys = {{
    {"\x82\xa0", "\x82\xa2", "\x82\xa4", "\x82\xa6", "\x82\xa8"},  // あいうえお
    {"\x82\xa9", "\x82\xab", "\x82\xad", "\x82\xaf", "\x82\xb1"},  // かきくけこ
    {"\x82\xb3", "\x82\xb5", "\x82\xb7", "\x82\xb9", "\x82\xbb"},  // さしすせそ
    {"\x82\xbd", "\x82\xbf", "\x82\xc2", "\x82\xc4", "\x82\xc6"},  // たちつてと
    {"\x82\xc8", "\x82\xc9", "\x82\xca", "\x82\xcb", "\x82\xcc"},  // なにぬねの
    {"\x82\xcd", "\x82\xd0", "\x82\xd3", "\x82\xd6", "\x82\xd9"},  // はひふへほ
    {"\x82\xdc", "\x82\xdd", "\x82\xde", "\x82\xdf", "\x82\xe0"},  // まみむめも
    {"\x82\xe2", "", "\x82\xe4", "", "\x82\xe6"},                  // や ゆ よ
    {"\x82\xe7", "\x82\xe8", "\x82\xe9", "\x82\xea", "\x82\xeb"},  // らりるれろ
    {"\x82\xed", "", "", "", "\x82\xf0"},                          // わ を
}};

constexpr std::string_view kFullWidthSpace = "\x81\x40";  // 　 (U+3000)

bool IsKanaRow(int tabNo, bool customTabs) {
    return !customTabs && tabNo >= 0 && tabNo < kFirstGroupTab;
}

}  // namespace

std::optional<std::string> KeyFor(int tabNo, int colNo, bool customTabs) {
    if (tabNo < 0 || tabNo >= kTabCount) {
        return std::nullopt;
    }
    if (tabNo >= kFirstGroupTab) {
        // In both modes tab 10 gives "1" and tab 14 gives "5"; the column is not looked at.
        return std::to_string(tabNo - kFirstGroupTab + 1);
    }
    if (customTabs) {
        // Custom tabs carry on after those five: tab 0 gives "6", tab 9 gives "15".
        return std::to_string(tabNo + 6);
    }
    if (colNo < 0 || colNo >= kColumnCount || kKanaKeys[tabNo][colNo].empty()) {
        return std::nullopt;
    }
    return std::string(kKanaKeys[tabNo][colNo]);
}

std::array<ColumnButton, kColumnCount> ColumnButtonsFor(int tabNo, bool customTabs) {
    std::array<ColumnButton, kColumnCount> buttons;
    if (!IsKanaRow(tabNo, customTabs)) {
        return buttons;
    }
    for (int col = 0; col < kColumnCount; ++col) {
        const std::string_view key = kKanaKeys[tabNo][col];
        // A hidden button still gets a caption, the space, so that it does not keep the last tab's
        // character.
        buttons[col] = {std::string(key.empty() ? kFullWidthSpace : key), !key.empty()};
    }
    return buttons;
}

const std::array<std::string, 10>& RowHeads() {
    static const std::array<std::string, 10> heads = [] {
        std::array<std::string, 10> result;
        for (int row = 0; row < 10; ++row) {
            // The first column has no empty cell, so each head has a character.
            result[row] = kKanaKeys[row][0];
        }
        return result;
    }();
    return heads;
}

}  // namespace kanadex
