// Runs on a desktop whose only fonts are Noto CJK: neither the design face nor one with its
// metrics is there, and the fallback face's lines are taller than the design's.
#include "main_window/name_list.h"

#include "support/cp932.h"
#include "ui/window_look.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>

#include <string>

namespace kanadex {
namespace {

TEST(FallbackFont, IsAJapaneseFaceWhoseLinesFitTheRows) {
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP")))
        << "fonts-noto-cjk is missing: run scripts/install-deps";
    QFont bold = WindowFont();
    bold.setBold(true);
    EXPECT_EQ(QFontInfo(bold).family(), QStringLiteral("Noto Sans CJK JP"));
    const QFontMetrics metrics(bold);
    EXPECT_LE(metrics.ascent() + metrics.descent(), kNameRowHeight);
    // Not shrunk further than it needs: a size larger by one would not fit.
    bold.setPixelSize(bold.pixelSize() + 1);
    const QFontMetrics larger(bold);
    EXPECT_GT(larger.ascent() + larger.descent(), kNameRowHeight);
    // The design's larger sizes shrink in the same measure.
    EXPECT_EQ(WindowFontAt(12), WindowFont());
    EXPECT_EQ(WindowFontAt(16).pixelSize(), 16 * WindowFont().pixelSize() / 12);
}

// Each name's glyphs lie wholly inside its own 12-pixel row, on a navy or a white row alike: a
// name is listed between two empty rows, which stay plain navy.
TEST(FallbackFont, NamesDrawInsideTheirRows) {
    const std::string names[] = {test::Cp932("漢字かなカナ"), test::Cp932("ぎょうざ"),
                                 test::Cp932("（株）Ｑｙ｜"), "Agjpqy|"};
    for (const std::string& name : names) {
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(name + (selected ? " selected" : ""));
            QWidget host;
            NameList list(&host);
            QFont bold = list.font();
            bold.setBold(true);
            list.setFont(bold);
            list.setNames({"", name, ""});
            list.setGeometry(0, 0, 105, 110);
            host.resize(105, 110);
            host.show();
            QCoreApplication::processEvents();
            if (selected) {
                list.setCurrentRow(1);
            }
            const QImage shown = list.viewport()->grab().toImage();
            const QColor background = selected ? kWhite : kNavy;
            int inked = 0;
            for (int y = 0; y < 3 * kNameRowHeight; ++y) {
                const bool inRow = y >= kNameRowHeight && y < 2 * kNameRowHeight;
                for (int x = 0; x < shown.width(); ++x) {
                    const QColor pixel = shown.pixelColor(x, y);
                    if (inRow) {
                        inked += pixel != background;
                    } else {
                        ASSERT_EQ(pixel, kNavy) << "a glyph pixel at " << x << "," << y;
                    }
                }
            }
            EXPECT_GT(inked, 20) << "the name did not show";
        }
    }
}

}  // namespace
}  // namespace kanadex
