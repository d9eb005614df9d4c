/*
 * Pins what PageHeaderFrom makes of a data file's header lines: five field labels and the captions
 * of tabs 0 to 14. The labels come from the first line, from its third field on, and its second
 * field decides between fixed kana captions and custom ones. The lines after it fill tabs by
 * position, so Header gives each a caption that carries its own line number.
 */
#include "main_window/page_header.h"

#include "support/cp932.h"

#include <gtest/gtest.h>

#include <string>

namespace kanadex {
namespace {

// Header lines "0,<caption>" numbered from 2, after a first line.
LineList Header(const std::string& first, int count) {
    LineList lines{first};
    for (int k = 2; k <= count; ++k) {
        lines.push_back("0,T" + std::to_string(k));
    }
    return lines;
}

TEST(PageHeader, NoHeaderGivesKanaRowsAndDefaultLabels) {
    const PageHeader header = PageHeaderFrom({});
    EXPECT_FALSE(header.customTabs);
    const std::array<std::string, 5> labels = {"Tel", "Fax", "Mail", test::Cp932("携帯"), "Memo"};
    EXPECT_EQ(header.labels, labels);
    EXPECT_EQ(header.tabCaptions[0], test::Cp932("あ"));
    EXPECT_EQ(header.tabCaptions[9], test::Cp932("わ"));
    for (int tab = 10; tab < 15; ++tab) {
        EXPECT_EQ(header.tabCaptions[tab], "") << tab;
    }
}

TEST(PageHeader, CaptionsByModeAndNumberOfHeaderLines) {
    const std::string kana = "0,k,A,B,C,D,E";
    const std::string custom = "0,,A,B,C,D,E";
    const std::string rowA = test::Cp932("あ"), rowRa = test::Cp932("ら");
    struct Case {
        std::string first;
        int lines;
        bool custom;
        // Tabs 0, 1, 2, 8, 9, 10, 11, 12, 14.
        std::array<std::string, 9> captions;
    };
    const Case cases[] = {
        {kana,
         1,
         false,
         {rowA, test::Cp932("か"), test::Cp932("さ"), rowRa, test::Cp932("わ"), "", "", "", ""}},
        {kana,
         3,
         false,
         {rowA, test::Cp932("か"), test::Cp932("さ"), rowRa, test::Cp932("わ"), "T2", "T3", "",
          ""}},
        {kana,
         10,
         false,
         {rowA, test::Cp932("か"), test::Cp932("さ"), rowRa, test::Cp932("わ"), "T2", "T3", "T4",
          "T6"}},
        {custom, 8, true, {"T7", "T8", "", "", "", "T2", "T3", "T4", "T6"}},
        {custom, 16, true, {"T7", "T8", "T9", "T15", "T16", "T2", "T3", "T4", "T6"}},
        {custom, 20, true, {"T7", "T8", "T9", "T15", "T16", "T2", "T3", "T4", "T6"}},
    };
    const int tabs[] = {0, 1, 2, 8, 9, 10, 11, 12, 14};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " with " << c.lines << " lines");
        const PageHeader header = PageHeaderFrom(Header(c.first, c.lines));
        EXPECT_EQ(header.customTabs, c.custom);
        const std::array<std::string, 5> labels = {"A", "B", "C", "D", "E"};
        EXPECT_EQ(header.labels, labels);
        // captions[i] belongs to tab tabs[i], so both lists must keep the same order and length.
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(header.tabCaptions[tabs[i]], c.captions[i]) << "tab " << tabs[i];
        }
    }
}

// The third field is the last here, so it also fills the four labels after it.
TEST(PageHeader, ShortFirstLineRepeatsItsLastFieldAsLabels) {
    const PageHeader header = PageHeaderFrom({"0,x,Only"});
    for (const std::string& label : header.labels) {
        EXPECT_EQ(label, "Only");
    }
}

}  // namespace
}  // namespace kanadex
