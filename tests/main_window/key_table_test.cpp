/*
 * Checks KeyFor against a table of tab, column and mode, covering kana keys, columns without a key
 * and numeric keys.
 */
#include "main_window/key_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kanadex {
namespace {

TEST(KeyTable, KeysByTabColumnAndMode) {
    struct Case {
        int tab, col;
        bool custom;
        std::optional<std::string> key;
    };
    // In the numeric rows the column plays no part: tabs 10 and up give tab - 9 in either mode (12
    // gives "3"), and custom mode gives tab + 6 below that (7 gives "13").
    const Case cases[] = {
        {0, 0, false, "\x82\xa0"},  // あ
        {0, 2, false, "\x82\xa4"},  // う
        {2, 4, false, "\x82\xbb"},  // そ: its second byte is no letter
        {7, 0, false, "\x82\xe2"},  // や
        {7, 1, false, std::nullopt}, {7, 3, false, std::nullopt}, {7, 4, false, "\x82\xe6"},  // よ
        {9, 2, false, std::nullopt}, {9, 4, false, "\x82\xf0"},                               // を
        {10, 0, false, "1"},         {12, 3, false, "3"},         {14, 4, true, "5"},
        {0, 0, true, "6"},           {7, 1, true, "13"},          {9, 4, true, "15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "tab " << c.tab << " col " << c.col << " custom " << c.custom);
        // A column without a key must compare equal to nullopt; an empty string would fail here.
        EXPECT_EQ(KeyFor(c.tab, c.col, c.custom), c.key);
    }
}

}  // namespace
}  // namespace kanadex
