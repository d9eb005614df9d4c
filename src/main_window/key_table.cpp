#include "main_window/key_table.h"

#include "ui/cp932_text.h"

#include <string_view>

namespace kanadex {

namespace {

// The kana rows by column; an empty cell has no key.
constexpr std::string_view kKanaRows[10][kColumnCount] = {
    {"あ", "い", "う", "え", "お"}, {"か", "き", "く", "け", "こ"}, {"さ", "し", "す", "せ", "そ"},
    {"た", "ち", "つ", "て", "と"}, {"な", "に", "ぬ", "ね", "の"}, {"は", "ひ", "ふ", "へ", "ほ"},
    {"ま", "み", "む", "め", "も"}, {"や", "", "ゆ", "", "よ"},     {"ら", "り", "る", "れ", "ろ"},
    {"わ", "", "", "", "を"},
};

using KanaTable = std::array<std::array<std::string, kColumnCount>, 10>;

const KanaTable& KanaKeys() {
    static const KanaTable keys = [] {
        KanaTable table;
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < kColumnCount; ++col) {
                table[row][col] = Cp932(kKanaRows[row][col]);
            }
        }
        return table;
    }();
    return keys;
}

bool IsKanaRow(int tabNo, bool customTabs) {
    return !customTabs && tabNo >= 0 && tabNo < kFirstGroupTab;
}

}  // namespace

std::optional<std::string> KeyFor(int tabNo, int colNo, bool customTabs) {
    if (tabNo < 0 || tabNo >= kTabCount) {
        return std::nullopt;
    }
    if (tabNo >= kFirstGroupTab) {
        return std::to_string(tabNo - kFirstGroupTab + 1);
    }
    if (customTabs) {
        return std::to_string(tabNo + 6);
    }
    if (colNo < 0 || colNo >= kColumnCount || KanaKeys()[tabNo][colNo].empty()) {
        return std::nullopt;
    }
    return KanaKeys()[tabNo][colNo];
}

std::array<ColumnButton, kColumnCount> ColumnButtonsFor(int tabNo, bool customTabs) {
    std::array<ColumnButton, kColumnCount> buttons;
    if (!IsKanaRow(tabNo, customTabs)) {
        return buttons;
    }
    static const std::string fullWidthSpace = Cp932("　");
    for (int col = 0; col < kColumnCount; ++col) {
        const std::string& key = KanaKeys()[tabNo][col];
        buttons[col] = {key.empty() ? fullWidthSpace : key, !key.empty()};
    }
    return buttons;
}

const std::array<std::string, 10>& RowHeads() {
    static const std::array<std::string, 10> heads = [] {
        std::array<std::string, 10> result;
        for (int row = 0; row < 10; ++row) {
            result[row] = KanaKeys()[row][0];
        }
        return result;
    }();
    return heads;
}

}  // namespace kanadex
