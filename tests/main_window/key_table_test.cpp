#include "main_window/key_table.h"

#include "support/cp932.h"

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
        EXPECT_EQ(KeyFor(c.tab, c.col, c.custom), c.key);
    }
}

TEST(KeyTable, ColumnButtonsShowTheSyllablesOfKanaRowsOnly) {
    const std::string space = test::Cp932("　");
    struct Case {
        int tab;
        bool custom;
        std::array<std::optional<std::string>, 5> captions;
        std::array<bool, 5> visible;
    };
    const Case cases[] = {
        {1,
         false,
         {test::Cp932("か"), test::Cp932("き"), test::Cp932("く"), test::Cp932("け"),
          test::Cp932("こ")},
         {1, 1, 1, 1, 1}},
        {7,
         false,
         {test::Cp932("や"), space, test::Cp932("ゆ"), space, test::Cp932("よ")},
         {1, 0, 1, 0, 1}},
        {9, false, {test::Cp932("わ"), space, space, space, test::Cp932("を")}, {1, 0, 0, 0, 1}},
        {10, false, {}, {0, 0, 0, 0, 0}},
        {0, true, {}, {0, 0, 0, 0, 0}},
        {13, true, {}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " custom " << c.custom);
        const auto buttons = ColumnButtonsFor(c.tab, c.custom);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(buttons[k].caption, c.captions[k]) << "button " << k;
            EXPECT_EQ(buttons[k].visible, c.visible[k]) << "button " << k;
        }
    }
}

}  // namespace
}  // namespace kanadex
