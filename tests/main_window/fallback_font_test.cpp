// Runs on a desktop whose only fonts are Noto CJK: neither the design face nor one with its
// metrics is there, and the fallback face's lines are taller than the design's.
#include "main_window/name_list.h"

#include "data_window.h"
#include "design_places.h"
#include "editing/tform3.h"
#include "main_window/multi_row_tab_strip.h"
#include "options/tform2.h"
#include "support/cp932.h"
#include "ui/window_look.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>

#include <cmath>
#include <string>

namespace kanadex {
namespace {

int LineHeight(QFont font) {
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.ascent() + metrics.descent();
}

// The design's 12-pixel rows as the name list lays them out here.
int GrownRowHeight() {
    QWidget host;
    const NameList list(&host);
    return list.rowRect(0).height();
}

// The face's lines at 10 pixels are taller than the design's rows: rather than drawing it smaller,
// the rows grow to the height of those lines, and the text is as large as they hold.
TEST(FallbackFont, IsAJapaneseFaceAtALegibleSizeInRowsGrownToHoldIt) {
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP")))
        << "fonts-noto-cjk is missing: run scripts/install-deps";
    const QFont& font = WindowFont();
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Noto Sans CJK JP"));
    EXPECT_GE(QFontInfo(font).pixelSize(), 10);
    QFont legible = font;
    legible.setPixelSize(10);
    const int rows = GrownRowHeight();
    EXPECT_GT(LineHeight(legible), kNameRowHeight);
    EXPECT_EQ(rows, LineHeight(legible)) << "the rows grew more than the face needs";
    EXPECT_DOUBLE_EQ(DesignScale(), rows / double(kNameRowHeight));
    EXPECT_LE(LineHeight(font), rows);
    // Not smaller than it needs: a size larger by one would not fit.
    QFont larger = font;
    larger.setPixelSize(font.pixelSize() + 1);
    EXPECT_GT(LineHeight(larger), rows);
    // The design's larger sizes take the same measure.
    EXPECT_EQ(WindowFontAt(12), font);
    EXPECT_EQ(WindowFontAt(16).pixelSize(), 16 * font.pixelSize() / 12);
}

// Each name's glyphs lie wholly inside its own row, on a navy or a white row alike: a name is
// listed between two empty rows, which stay plain navy.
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
            const int row = list.rowRect(0).height();
            for (int y = 0; y < 3 * row; ++y) {
                const bool inRow = y >= row && y < 2 * row;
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

class GrownWindowTest : public test::DataWindowTest {
protected:
    // The captions and names of the sample address book, the longest the design has room for.
    std::unique_ptr<TForm1> OpenSample() {
        return Open(test::FileOf({"0,あ,電話,FAX,メール,携帯,メモ", "0,家族,仕事",
                                  "1,山田 花子,000-0000-0001,,hanako@example.jp,,父<BR>母"}));
    }

    // Within a pixel of the design's place grown by the factor, at each edge.
    static void ExpectGrown(const QRect& shown, const QRect& design, double factor) {
        const QRect d = design;
        EXPECT_NEAR(shown.left(), d.left() * factor, 1.0);
        EXPECT_NEAR(shown.top(), d.top() * factor, 1.0);
        EXPECT_NEAR(shown.left() + shown.width(), (d.left() + d.width()) * factor, 1.0);
        EXPECT_NEAR(shown.top() + shown.height(), (d.top() + d.height()) * factor, 1.0);
    }

    // The text's lines fit the height of where it shows, in the bold face the window draws.
    static void ExpectLinesFit(const QWidget& control, int height) {
        EXPECT_LE(LineHeight(control.font()), height) << control.metaObject()->className();
        EXPECT_GE(QFontInfo(control.font()).pixelSize(), 10) << control.metaObject()->className();
    }
};

// The window, its controls and the tabs grow by the factor the name list's rows grew by, as a
// display scale factor would grow them.
TEST_F(GrownWindowTest, WindowRowsAndControlsGrowByOneFactor) {
    auto form = OpenSample();
    const double factor = form->ListBox1->rowRect(0).height() / double(kNameRowHeight);
    ASSERT_GT(factor, 1.0);
    ExpectGrown(form->rect(), {0, 0, 242, 266}, factor);
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    for (const test::DesignPlace& c : test::DesignPlaces(*form)) {
        SCOPED_TRACE(c.control->metaObject()->className());
        ExpectGrown(c.control->geometry(), c.design, factor);
    }
    // A label is as wide as its caption; its place and height grow.
    const std::pair<BytesLabel*, QRect> labels[] = {{form->Label1, {104, 82, 0, 12}},
                                                    {form->Label5, {0, 192, 0, 12}}};
    for (const auto& [label, design] : labels) {
        SCOPED_TRACE(label->text().toStdString());
        ExpectGrown(
            label->geometry(),
            design.adjusted(0, 0, static_cast<int>(std::lround(label->width() / factor)), 0),
            factor);
    }
    // Six 40-pixel tabs to a row; the row of the first group tab, selected at start, in front.
    const std::pair<int, QRect> tabs[] = {
        {0, {0, 0, 40, 16}}, {5, {200, 0, 40, 16}}, {6, {0, 32, 40, 16}}, {14, {80, 16, 40, 16}}};
    for (const auto& [tab, design] : tabs) {
        SCOPED_TRACE(tab);
        ExpectGrown(form->TabControl1->tabRect(tab), design, factor);
    }
    EXPECT_TRUE(form->TabControl1->pageRect().contains(form->Button1->geometry()));
}

// Every text of the grown window shows whole: names in their rows, captions beside their fields,
// tab captions inside their tabs, the fields' values in their boxes; and no control covers
// another but a label tucked under its field, as the design has it.
TEST_F(GrownWindowTest, NothingIsCutOrCovered) {
    auto form = OpenSample();
    ClickTab(*form, 10);
    ASSERT_EQ(Names(*form), QStringList{QStringLiteral("山田 花子")});
    ExpectLinesFit(*form->ListBox1, form->ListBox1->rowRect(0).height());

    const std::pair<BytesLabel*, QWidget*> captions[] = {{form->Label1, form->Edit1},
                                                         {form->Label2, form->Edit2},
                                                         {form->Label3, form->Edit3},
                                                         {form->Label4, form->Edit4},
                                                         {form->Label5, form->Memo1}};
    for (const auto& [label, field] : captions) {
        SCOPED_TRACE(label->text().toStdString());
        ExpectLinesFit(*label, label->height());
        EXPECT_LE(label->sizeHint().width(), label->width());
        EXPECT_FALSE(label->geometry().intersects(field->geometry()));
    }
    EXPECT_EQ(form->Label4->text(), QStringLiteral("携帯"));

    MultiRowTabStrip& tabs = *form->TabControl1;
    for (int tab = 0; tab < tabs.count(); ++tab) {
        if (tabs.tabText(tab).isEmpty()) {
            continue;
        }
        SCOPED_TRACE(tabs.tabText(tab).toStdString());
        const QRect room = MultiRowTabStrip::CaptionRoom(tabs.tabRect(tab));
        QFont bold = tabs.font();
        bold.setBold(true);
        EXPECT_LE(QFontMetrics(bold).horizontalAdvance(tabs.tabText(tab)), room.width());
        ExpectLinesFit(tabs, room.height());
    }

    for (QLineEdit* field : {form->Edit1, form->Edit2, form->Edit3, form->Edit4}) {
        SCOPED_TRACE(field->text().toStdString());
        EXPECT_LE(field->sizeHint().height(), field->height());
        EXPECT_GE(QFontInfo(field->font()).pixelSize(), 10);
    }

    const QWidget* controls[] = {form->TabControl1, form->ListBox1, form->Edit1, form->Button6,
                                 form->Edit2,       form->Edit3,    form->Edit4, form->Memo1};
    for (const QWidget* a : controls) {
        EXPECT_TRUE(form->rect().contains(a->geometry())) << a->metaObject()->className();
        for (const QWidget* b : controls) {
            if (a != b) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->metaObject()->className() << " " << b->metaObject()->className();
            }
        }
    }
}

// The dialogs are laid out in the design's pixels too, and grow by the same factor: their
// labels and fields hold the face's lines.
TEST_F(GrownWindowTest, DialogsGrowWithTheWindow) {
    auto form = OpenSample();
    ClickTab(*form, 10);
    const double factor = DesignScale();
    bool shown = false;
    SetTForm3Answer([&](TForm3& dialog) {
        shown = true;
        ExpectGrown(dialog.rect(), {0, 0, 231, 280}, factor);
        ExpectGrown(dialog.Edit4->geometry(), {72, 144, 153, 20}, factor);
        for (QLabel* label : {dialog.LabelGuide, dialog.Label0, dialog.Label4}) {
            SCOPED_TRACE(label->text().toStdString());
            ExpectLinesFit(*label, label->height());
        }
        dialog.close();
    });
    form->mnuEditClick();
    EXPECT_TRUE(shown);

    shown = false;
    SetSearchAnswer([&](SearchDialog& dialog) {
        shown = true;
        ExpectGrown(dialog.rect(), {0, 0, 300, 240}, factor);
        ExpectGrown(dialog.Count->geometry(), {8, 218, 284, 16}, factor);
        ExpectLinesFit(*dialog.Query, dialog.Query->height());
        dialog.close();
    });
    form->SearchClick();
    EXPECT_TRUE(shown);

    TForm2 settings;
    ExpectGrown(settings.rect(), {0, 0, 246, 261}, factor);
    ExpectGrown(settings.Edit4->geometry(), {48, 104, 65, 20}, factor);
    EXPECT_EQ(settings.Edit4->y(), settings.Label4->y());
}

}  // namespace
}  // namespace kanadex
