#include "main_window/name_list.h"

#include "readings/name_readings.h"
#include "support/cp932.h"
#include "support/readings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace kanadex {
namespace {

// The list at the main window's size, holding the focus.
struct ListWindow {
    explicit ListWindow(const std::vector<std::string>& names) : list(&host) {
        LineList packed;
        for (const std::string& name : names) {
            packed.push_back(name);
        }
        list.setNames(std::move(packed));
        list.setGeometry(0, 0, 105, 110);
        host.resize(105, 110);
        host.show();
        host.activateWindow();
        QCoreApplication::processEvents();
        list.setFocus();
        list.setCurrentRow(0);
    }

    bool RowInView(int row) const {
        const QRect rect = list.rowRect(row);
        return rect.top() >= 0 && rect.bottom() < list.viewport()->height();
    }

    QWidget host;
    NameList list;
};

std::vector<std::string> Numbered(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("Name " + std::to_string(i));
    }
    return names;
}

TEST(NameList, KeysMoveTheSelectionInsideTheListAndScrollItIntoView) {
    ListWindow window(Numbered(50));
    const int page = window.list.viewport()->height() / kNameRowHeight - 1;
    ASSERT_GT(page, 1);
    struct Case {
        int from;
        Qt::Key key;
        int to;
    };
    const Case cases[] = {
        {0, Qt::Key_Up, 0},           {0, Qt::Key_Down, 1},
        {0, Qt::Key_End, 49},         {49, Qt::Key_Down, 49},
        {49, Qt::Key_Home, 0},        {0, Qt::Key_PageDown, page},
        {48, Qt::Key_PageDown, 49},   {30, Qt::Key_PageUp, 30 - page},
        {3, Qt::Key_PageUp, 0},       {20, Qt::Key_Up, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        window.list.setCurrentRow(c.from);
        QSignalSpy chosen(&window.list, &NameList::chosen);
        QTest::keyClick(&window.list, c.key);
        EXPECT_EQ(window.list.currentRow(), c.to);
        EXPECT_EQ(chosen.count(), c.to == c.from ? 0 : 1);
        EXPECT_TRUE(window.RowInView(c.to));
    }
    // Scrolled to the end, the last name sits whole at the bottom.
    window.list.setCurrentRow(49);
    EXPECT_EQ(window.list.verticalScrollBar()->value(), window.list.verticalScrollBar()->maximum());
    EXPECT_EQ(window.list.rowRect(49).bottom() / kNameRowHeight,
              window.list.viewport()->height() / kNameRowHeight - 1);
}

// Letters as a keyboard or an input method sends them, each a key with its text; kana have no
// key code of their own.
void Type(QWidget* widget, const QString& letter) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
    QApplication::sendEvent(widget, &press);
}

TEST(NameList, TypedLettersSelectTheNextNameThatStartsWithThem) {
    ListWindow window({"Abe", "Baba", "Bond", test::Cp932("山田"), "babel", test::Cp932("やまだ")});
    const int interval = QApplication::keyboardInputInterval();
    struct Case {
        QString typed;
        bool quickly;  // each letter after the first within the keyboard's input interval
        int to;
    };
    const Case cases[] = {
        {"b", false, 1}, {"b", false, 2}, {"b", false, 4}, {"b", false, 1},
        {"bo", true, 2}, {"z", false, 2}, {"a", false, 0}, {"ab", true, 0},
        {"や", false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        for (int i = 0; i < c.typed.size(); ++i) {
            QApplication::setKeyboardInputInterval(i > 0 && c.quickly ? 60'000 : 0);
            Type(&window.list, c.typed.mid(i, 1));
        }
        EXPECT_EQ(window.list.currentRow(), c.to);
    }
    QApplication::setKeyboardInputInterval(interval);
}

// Kana typed or committed reach a name written in kanji by its reading, once no name starts
// with them itself, in any kind of kana and past the blank between family and given name.
TEST(NameList, TypedKanaReachNamesByTheirReading) {
    test::TempDir state;
    SetProgramReadings(test::Readings(state.File("readings")));
    ASSERT_TRUE(ProgramReadings().Guessing());
    ListWindow window({"Abe", test::Cp932("山田 太郎"), test::Cp932("髙橋 一郎"),
                       test::Cp932("やまもと"), test::Cp932("高田")});
    const int interval = QApplication::keyboardInputInterval();
    struct Case {
        QString typed;
        bool quickly;
        bool committed;  // by the input method, at once
        int to;
    };
    const Case cases[] = {
        {"や", false, false, 3},      {"た", false, false, 4},    {"た", false, false, 2},
        {"ヤマダ", true, false, 1},   {"ﾀｶﾊ", true, false, 2},     {"やまだた", false, true, 1},
        {"たかはし", false, true, 2}, {"ab", true, false, 0},      {"ぬ", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        if (c.committed) {
            QApplication::setKeyboardInputInterval(0);
            QInputMethodEvent event;
            event.setCommitString(c.typed);
            QApplication::sendEvent(&window.list, &event);
        }
        for (int i = 0; !c.committed && i < c.typed.size(); ++i) {
            QApplication::setKeyboardInputInterval(i > 0 && c.quickly ? 60'000 : 0);
            Type(&window.list, c.typed.mid(i, 1));
        }
        EXPECT_EQ(window.list.currentRow(), c.to);
    }
    QApplication::setKeyboardInputInterval(interval);
    SetProgramReadings(nullptr);
}

// The input method composes kana and kanji and commits them; the list takes what is committed as
// typed letters, and nothing while the text is only being composed.
TEST(NameList, TextCommittedByTheInputMethodSelectsLikeTypedLetters) {
    ListWindow window({"Abe", test::Cp932("山田"), test::Cp932("やまだ"), test::Cp932("山本")});
    EXPECT_TRUE(window.list.testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(window.list.inputMethodQuery(Qt::ImEnabled).toBool());
    const int interval = QApplication::keyboardInputInterval();
    struct Case {
        QString preedit;
        QString committed;
        bool quickly;
        int to;
    };
    const Case cases[] = {
        {"やま", "", false, 0}, {"", "や", false, 2}, {"", "山", false, 3},
        {"", "山", false, 1},   {"", "本", true, 3},  {"", "abe", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.preedit + "|" + c.committed).toStdString());
        QApplication::setKeyboardInputInterval(c.quickly ? 60'000 : 0);
        QInputMethodEvent event(c.preedit, {});
        event.setCommitString(c.committed);
        QApplication::sendEvent(&window.list, &event);
        EXPECT_EQ(window.list.currentRow(), c.to);
    }
    QApplication::setKeyboardInputInterval(interval);
}

// The text being composed shows over the selected row, where typed text takes effect, from the
// first conversion to the commit; the other rows stay as they are.
TEST(NameList, TextBeingComposedShowsAtTheSelectedRow) {
    ListWindow window({"Abe", "Beta", "Gamma"});
    window.list.setCurrentRow(1);
    const auto rows = [&window] { return window.list.viewport()->grab().toImage(); };
    const QImage plain = rows();
    const QRect selected = window.list.rowRect(1);
    const QRect others(0, selected.bottom() + 1, selected.width(), kNameRowHeight * 2);

    QInputMethodEvent converted(QStringLiteral("山田"), {});
    QApplication::sendEvent(&window.list, &converted);
    const QImage composing = rows();
    EXPECT_NE(composing.copy(selected), plain.copy(selected));
    EXPECT_EQ(composing.copy(0, 0, selected.width(), selected.top()),
              plain.copy(0, 0, selected.width(), selected.top()));
    EXPECT_EQ(composing.copy(others), plain.copy(others));
    // Another conversion of the same length shows too.
    QInputMethodEvent reconverted(QStringLiteral("矢間"), {});
    QApplication::sendEvent(&window.list, &reconverted);
    EXPECT_NE(rows().copy(selected), composing.copy(selected));

    QInputMethodEvent cancelled;
    QApplication::sendEvent(&window.list, &cancelled);
    EXPECT_EQ(rows(), plain);
}

TEST(NameList, DraggingMovesTheSelectionAndScrollsPastTheBottom) {
    ListWindow window(Numbered(50));
    QWidget* viewport = window.list.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, window.list.rowRect(2).center());
    EXPECT_EQ(window.list.currentRow(), 2);
    QMouseEvent drag(QEvent::MouseMove, window.list.rowRect(4).center(),
                     viewport->mapToGlobal(window.list.rowRect(4).center()), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drag);
    EXPECT_EQ(window.list.currentRow(), 4);
    const QPoint below(10, viewport->height() + 3);
    QMouseEvent past(QEvent::MouseMove, below, viewport->mapToGlobal(below), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &past);
    EXPECT_EQ(window.list.currentRow(), below.y() / kNameRowHeight);
    EXPECT_TRUE(window.RowInView(window.list.currentRow()));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, below);
}

// The focus shows as a frame round the selected row that leaves every pixel of the name's ink as
// it is without the focus: a frame over the glyphs of a 12-pixel name makes it hard to read.
TEST(NameList, TheFocusFrameLeavesTheSelectedNamesInkUntouched) {
    // 携帯, and strokes that reach the top and the bottom of the row.
    ListWindow window({"\x8c\x67\x91\xd1|[]_gjy", "Other"});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.host));
    const QRect row = window.list.rowRect(0);
    const QImage focused = window.list.viewport()->grab().toImage();
    window.host.setFocus();
    const QImage unfocused = window.list.viewport()->grab().toImage();
    ASSERT_NE(focused, unfocused);
    // The glyphs' solid pixels; their smoothed edges take on the colour beside them.
    int ink = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
            if (unfocused.pixelColor(x, y) == QColor(0, 0, 128)) {
                ++ink;
                EXPECT_EQ(focused.pixelColor(x, y), QColor(0, 0, 128)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(ink, 0);
    // The frame shows where there is no ink: one solid line in the selected row's text colour.
    for (const QPoint corner : {row.topLeft(), row.topRight(), row.bottomLeft(), row.bottomRight()}) {
        EXPECT_EQ(focused.pixelColor(corner), QColor(0, 0, 128)) << corner.x() << "," << corner.y();
    }
}

}  // namespace
}  // namespace kanadex
