#include "main_window/multi_row_tab_strip.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <cstdlib>
#include <vector>

namespace kanadex {
namespace {

constexpr int kTabWidth = 40;
constexpr int kTabHeight = 16;
constexpr int kStripWidth = 242;
constexpr int kStripHeight = 81;

// The tabs as the main window shows them at design time.
const QStringList kCaptions = {"あ", "か", "さ", "た", "な", "は", "ま", "や",
                               "ら", "わ", "G0", "G1", "G2", "G3", "G4"};

// The strip on an active window, beside a line edit that holds the focus at first, as the
// name list does on the main window.
struct Window {
    explicit Window(int width = kStripWidth)
        : strip(new MultiRowTabStrip(&host)), elsewhere(new QLineEdit(&host)) {
        strip->setGeometry(0, 0, width, kStripHeight);
        for (const QString& caption : kCaptions) {
            strip->addTab(caption);
        }
        elsewhere->setGeometry(0, kStripHeight, width, 20);
        host.resize(width, kStripHeight + 20);
        host.show();
        host.activateWindow();
        // The offscreen platform reports the activation as an event.
        QCoreApplication::processEvents();
        elsewhere->setFocus();
    }

    QWidget host;
    MultiRowTabStrip* strip;
    QLineEdit* elsewhere;
};

std::vector<int> emittedIndexes(const QSignalSpy& spy) {
    std::vector<int> indexes;
    for (const QList<QVariant>& arguments : spy) {
        indexes.push_back(arguments.at(0).toInt());
    }
    return indexes;
}

// rowTops[r] is where the tabs 6r .. 6r + 5 stand at the width of 242.
void expectRows(const MultiRowTabStrip& strip, const std::array<int, 3>& rowTops) {
    for (int index = 0; index < strip.count(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(strip.tabRect(index),
                  QRect((index % 6) * kTabWidth, rowTops[index / 6], kTabWidth, kTabHeight));
    }
}

TEST(MultiRowTabStripTest, WrapsFixedSizeTabsIntoRowsThatFitTheWidth) {
    struct Case {
        int width;
        int tabsPerRow;
        std::vector<int> rowTops;  // of the rows in index order, with the first tab selected
    };
    const Case cases[] = {
        {kStripWidth, 6, {32, 16, 0}},  // rows of 6, 6 and 3
        {239, 5, {32, 16, 0}},          // one pixel short of six tabs
        {600, 15, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const Window window(c.width);
        const MultiRowTabStrip* strip = window.strip;
        for (int index = 0; index < strip->count(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(strip->tabRect(index),
                      QRect((index % c.tabsPerRow) * kTabWidth, c.rowTops[index / c.tabsPerRow],
                            kTabWidth, kTabHeight));
        }
        const int rowsHeight = static_cast<int>(c.rowTops.size()) * kTabHeight;
        EXPECT_EQ(strip->pageRect(), QRect(0, rowsHeight, c.width, kStripHeight - rowsHeight));
    }
}

TEST(MultiRowTabStripTest, ClickedTabsRowRotatesNextToThePage) {
    struct Case {
        int clicked;
        std::array<int, 3> rowTops;
        int nowAtTheClickedPoint;  // after the rotation
    };
    const Case cases[] = {
        {0, {32, 16, 0}, 0},  // the front row stays
        {4, {32, 16, 0}, 4},
        {7, {0, 32, 16}, 13},  // the middle row comes forward, the first one goes to the back
        {12, {16, 0, 32}, 6},  // the back row comes forward, the others move back one each
        {14, {16, 0, 32}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked);
        Window window;
        MultiRowTabStrip* strip = window.strip;
        const QPoint point = strip->tabRect(c.clicked).center();

        QTest::mouseClick(strip, Qt::LeftButton, {}, point);
        EXPECT_EQ(strip->currentIndex(), c.clicked);
        expectRows(*strip, c.rowTops);

        QTest::mouseClick(strip, Qt::LeftButton, {}, point);
        EXPECT_EQ(strip->currentIndex(), c.nowAtTheClickedPoint);
    }
}

TEST(MultiRowTabStripTest, OnlyTheLeftButtonOnAnotherTabChangesTheSelection) {
    struct Case {
        const char* what;
        Qt::MouseButton button;
        int tab;  // the tab whose centre is clicked, or -1 for elsewhere
        QPoint elsewhere;
        int selected;
        std::vector<int> emitted;
        bool focused;
    };
    const Case cases[] = {
        {"another tab", Qt::LeftButton, 4, {}, 4, {4}, true},
        {"the selected tab", Qt::LeftButton, 0, {}, 0, {}, true},
        {"a tab without caption", Qt::LeftButton, 11, {}, 11, {11}, true},
        {"right button", Qt::RightButton, 4, {}, 0, {}, false},
        {"middle button", Qt::MiddleButton, 4, {}, 0, {}, false},
        {"the page", Qt::LeftButton, -1, {120, 70}, 0, {}, false},
        {"beside the short row", Qt::LeftButton, -1, {200, 8}, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window window;
        MultiRowTabStrip* strip = window.strip;
        ASSERT_TRUE(window.elsewhere->hasFocus());
        strip->setTabText(11, QString());
        QSignalSpy spy(strip, &MultiRowTabStrip::currentChanged);

        const QPoint point = c.tab >= 0 ? strip->tabRect(c.tab).center() : c.elsewhere;
        QTest::mouseClick(strip, c.button, {}, point);

        EXPECT_EQ(strip->currentIndex(), c.selected);
        EXPECT_EQ(emittedIndexes(spy), c.emitted);
        EXPECT_EQ(strip->hasFocus(), c.focused);
    }
}

TEST(MultiRowTabStripTest, SetCurrentIndexSelectsWithoutSignal) {
    struct Case {
        int index;
        int selected;
    };
    const Case cases[] = {{12, 12}, {7, 7}, {0, 0}, {15, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Window window;
        MultiRowTabStrip* strip = window.strip;
        QSignalSpy spy(strip, &MultiRowTabStrip::currentChanged);

        strip->setCurrentIndex(c.index);

        EXPECT_EQ(strip->currentIndex(), c.selected);
        EXPECT_EQ(strip->tabRect(c.selected).top(), 2 * kTabHeight);
        EXPECT_EQ(spy.count(), 0);
    }
}

TEST(MultiRowTabStripTest, ArrowKeysStepThroughTheTabsAndStopAtTheEnds) {
    struct Case {
        int from;
        Qt::Key key;
        int to;
    };
    const Case cases[] = {
        {0, Qt::Key_Left, 0},   {0, Qt::Key_Up, 0},      {0, Qt::Key_Right, 1},
        {0, Qt::Key_Down, 1},   {5, Qt::Key_Right, 6},   {6, Qt::Key_Left, 5},
        {6, Qt::Key_Up, 5},     {14, Qt::Key_Right, 14}, {14, Qt::Key_Down, 14},
        {14, Qt::Key_Left, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        Window window;
        MultiRowTabStrip* strip = window.strip;
        strip->setCurrentIndex(c.from);
        strip->setFocus();
        ASSERT_TRUE(strip->hasFocus());
        QSignalSpy spy(strip, &MultiRowTabStrip::currentChanged);

        QTest::keyClick(strip, c.key);

        EXPECT_EQ(strip->currentIndex(), c.to);
        EXPECT_EQ(strip->tabRect(c.to).top(), 2 * kTabHeight);
        EXPECT_EQ(emittedIndexes(spy), c.to == c.from ? std::vector<int>{} : std::vector{c.to});
    }
}

// The columns of room (the caption's place in the tab at index) that hold caption pixels.
struct Ink {
    int first = -1;
    int last = -1;
    int span() const { return first < 0 ? 0 : last - first + 1; }
};

Ink InkIn(const QImage& image, const QRect& room) {
    Ink ink;
    for (int x = room.left(); x <= room.right(); ++x) {
        for (int y = room.top(); y <= room.bottom(); ++y) {
            if (qGray(image.pixel(x, y)) < 100) {
                if (ink.first < 0) {
                    ink.first = x;
                }
                ink.last = x;
                break;
            }
        }
    }
    return ink;
}

// "家族" and the like are 24 pixels wide; the styles left them a 16-pixel slice of the tab.
TEST(MultiRowTabStripTest, CaptionsUseTheWholeTabCentredAndAreCutAtTheirEnd) {
    struct Case {
        QString caption;
        bool fits;
    };
    const Case cases[] = {
        {QStringLiteral("家族"), true},   {QStringLiteral("仕事"), true},
        {QStringLiteral("平日"), true},   {QStringLiteral("上り6"), true},
        {QStringLiteral("土休日"), true}, {QStringLiteral("上り6上り"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        Window window;
        MultiRowTabStrip* strip = window.strip;
        QFont bold = strip->font();
        bold.setBold(true);
        strip->setFont(bold);
        strip->setTabText(8, c.caption);  // a tab of a back row, not selected
        const QImage image = strip->grab().toImage();
        const QRect room = MultiRowTabStrip::CaptionRoom(strip->tabRect(8));
        EXPECT_GE(room.left() - strip->tabRect(8).left(), 2);
        EXPECT_LE(room.left() - strip->tabRect(8).left(), 3);

        const Ink ink = InkIn(image, room);
        const int width = strip->fontMetrics().horizontalAdvance(c.caption);
        if (c.fits) {
            EXPECT_GT(ink.span(), 16);
            EXPECT_GE(ink.span(), width - 3);
            // Centred: the margins either side differ by a pixel or two of the glyphs' sides.
            EXPECT_LE(std::abs((ink.first - room.left()) - (room.right() - ink.last)), 3);
        } else {
            EXPECT_LE(ink.first - room.left(), 1);  // its beginning shows
            EXPECT_GE(ink.last, room.right() - 2);  // and it runs to the end of the room
        }
    }
}

// Each tab's light top edge, down the middle of the first column: rows 16 pixels apart.
TEST(MultiRowTabStripTest, TabsAre16PixelsHighAndTheRowsTouch) {
    Window window;
    MultiRowTabStrip* strip = window.strip;
    strip->setCurrentIndex(3);
    const QImage image = strip->grab().toImage();
    const QColor light = strip->palette().color(QPalette::Light);
    for (const int index : {0, 6, 12}) {
        SCOPED_TRACE(index);
        const QRect tab = strip->tabRect(index);
        EXPECT_EQ(tab.height(), 16);
        EXPECT_EQ(image.pixelColor(tab.center().x(), tab.top()), light);
        EXPECT_NE(image.pixelColor(tab.center().x(), tab.top() + 1), light);
        EXPECT_EQ(image.pixelColor(tab.left(), tab.bottom()), light);  // the left edge runs down
    }
}

// The focus rectangle goes round the caption inside the tab: no caption pixel changes, and
// something does.
TEST(MultiRowTabStripTest, FocusRectangleLiesAroundTheCaption) {
    for (const QString& caption : {QStringLiteral("家族"), QStringLiteral("土休日"), QString()}) {
        SCOPED_TRACE(caption.toStdString());
        Window window;
        MultiRowTabStrip* strip = window.strip;
        strip->setTabText(0, caption);
        const QImage without = strip->grab().toImage();
        strip->setFocus();
        ASSERT_TRUE(strip->hasFocus());
        const QImage with = strip->grab().toImage();

        const QRect tab = strip->tabRect(0).adjusted(-2, -2, 2, 1);
        int changed = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) == without.pixel(x, y)) {
                    continue;
                }
                ++changed;
                EXPECT_TRUE(tab.contains(x, y)) << x << "," << y;
                EXPECT_GE(qGray(without.pixel(x, y)), 100) << "caption pixel " << x << "," << y;
            }
        }
        EXPECT_GT(changed, 0);
    }
}

}  // namespace
}  // namespace kanadex
