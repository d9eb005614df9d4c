#include "main_window/multi_row_tab_strip.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <array>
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

TEST(MultiRowTabStripTest, ColumnButtonsLieOnThePageBelowTheRows) {
    Window window;
    MultiRowTabStrip* strip = window.strip;
    ASSERT_EQ(strip->pageRect(), QRect(0, 48, kStripWidth, kStripHeight - 48));
    QSignalSpy tabSpy(strip, &MultiRowTabStrip::currentChanged);

    for (const int left : {8, 48, 88, 128, 168}) {
        SCOPED_TRACE(left);
        QPushButton button(strip);
        button.setGeometry(left, 56, 25, 17);
        button.show();
        EXPECT_TRUE(strip->pageRect().contains(button.geometry()));

        QSignalSpy clickSpy(&button, &QPushButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(clickSpy.count(), 1);
    }
    EXPECT_EQ(strip->currentIndex(), 0);
    EXPECT_EQ(tabSpy.count(), 0);
}

}  // namespace
}  // namespace kanadex
