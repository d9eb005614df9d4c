#include "main_window/multi_row_tab_strip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>
#include <algorithm>
#include <vector>

namespace kanadex {

namespace {

// Every tab has the same size whatever its caption, so that the rows line up in columns.
constexpr int kTabWidth = 40;
constexpr int kTabHeight = 16;

}  // namespace

MultiRowTabStrip::MultiRowTabStrip(QWidget* parent) : QWidget(parent) {
    // A click on a tab takes the focus itself; a click on the page must leave it where it is.
    setFocusPolicy(Qt::TabFocus);
}

void MultiRowTabStrip::addTab(const QString& caption) {
    captions_.append(caption);
    if (current_ < 0) {
        current_ = 0;
    }
    updateGeometry();
    update();
}

int MultiRowTabStrip::count() const { return static_cast<int>(captions_.size()); }

QString MultiRowTabStrip::tabText(int index) const { return captions_.value(index); }

void MultiRowTabStrip::setTabText(int index, const QString& caption) {
    if (index < 0 || index >= count()) {
        return;
    }
    captions_[index] = caption;
    update();
}

int MultiRowTabStrip::currentIndex() const { return current_; }

void MultiRowTabStrip::setCurrentIndex(int index) {
    if (index < 0 || index >= count() || index == current_) {
        return;
    }
    current_ = index;
    update();
}

QRect MultiRowTabStrip::tabRect(int index) const {
    if (index < 0 || index >= count()) {
        return {};
    }
    const int perRow = tabsPerRow();
    const int rows = rowCount();
    // Rows count back from the page: the selected tab's row is 0, and the rows after it in
    // index order follow behind it, wrapping round to the first.
    const int behindFront = (index / perRow - current_ / perRow + rows) % rows;
    return {(index % perRow) * kTabWidth, (rows - 1 - behindFront) * kTabHeight, kTabWidth,
            kTabHeight};
}

QRect MultiRowTabStrip::pageRect() const {
    const int top = rowsHeight();
    return {0, top, width(), std::max(0, height() - top)};
}

QSize MultiRowTabStrip::sizeHint() const {
    // All tabs in one row over a page just deep enough for its frame.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return {std::max(1, count()) * kTabWidth, kTabHeight + 2 * frame};
}

void MultiRowTabStrip::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);

    // Like a tab widget's pane, the frame reaches up under the front row so that the
    // selected tab can join it.
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.shape = QTabBar::RoundedNorth;
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    frame.rect = pageRect().adjusted(0, -overlap, 0, 0);
    frame.tabBarSize = QSize(std::min(count(), tabsPerRow()) * kTabWidth, rowsHeight());
    frame.tabBarRect = QRect(QPoint(0, 0), frame.tabBarSize);
    frame.selectedTabRect = tabRect(current_);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);

    if (count() == 0) {
        return;
    }
    const int perRow = tabsPerRow();
    const int currentRow = current_ / perRow;
    // Back rows first and the selected tab last, so that each row lies over the bottom edge
    // of the one behind it and the raised selected tab over its neighbours.
    std::vector<int> order;
    for (int index = 0; index < count(); ++index) {
        if (index != current_) {
            order.push_back(index);
        }
    }
    std::ranges::stable_sort(order, {}, [this](int index) { return tabRect(index).top(); });
    order.push_back(current_);
    // Some styles fill below the selected tab far past its join with the page, relying on a
    // tab bar's own bottom edge to cut it off; the rows are cut off the same way.
    painter.setClipRect(QRect(0, 0, width(), rowsHeight()));

    for (const int index : order) {
        const int row = index / perRow;
        const int column = index % perRow;
        const int lastColumn = std::min(perRow, count() - row * perRow) - 1;

        QStyleOptionTab tab;
        tab.initFrom(this);
        tab.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        tab.shape = QTabBar::RoundedNorth;
        tab.rect = tabRect(index);
        tab.text = captions_[index];
        if (lastColumn == 0) {
            tab.position = QStyleOptionTab::OnlyOneTab;
        } else if (column == 0) {
            tab.position = QStyleOptionTab::Beginning;
        } else if (column == lastColumn) {
            tab.position = QStyleOptionTab::End;
        } else {
            tab.position = QStyleOptionTab::Middle;
        }
        if (row == currentRow && index + 1 == current_) {
            tab.selectedPosition = QStyleOptionTab::NextIsSelected;
        } else if (row == currentRow && index - 1 == current_) {
            tab.selectedPosition = QStyleOptionTab::PreviousIsSelected;
        }
        if (index == current_) {
            tab.state |= QStyle::State_Selected;
            if (hasFocus()) {
                tab.state |= QStyle::State_HasFocus;
            }
        }
        painter.drawControl(QStyle::CE_TabBarTab, tab);
    }
}

void MultiRowTabStrip::mousePressEvent(QMouseEvent* event) {
    // Only the left button chooses a tab; the right one is left to the context menu.
    const int index = event->button() == Qt::LeftButton ? tabAt(event->position().toPoint()) : -1;
    if (index < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    selectByUser(index);
}

void MultiRowTabStrip::keyPressEvent(QKeyEvent* event) {
    int step = 0;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            step = -1;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            step = 1;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    // The selection stops at the first and the last tab rather than wrapping round.
    const int target = current_ + step;
    if (target >= 0 && target < count()) {
        selectByUser(target);
    }
}

int MultiRowTabStrip::tabsPerRow() const { return std::max(1, width() / kTabWidth); }

int MultiRowTabStrip::rowCount() const { return (count() + tabsPerRow() - 1) / tabsPerRow(); }

int MultiRowTabStrip::rowsHeight() const { return rowCount() * kTabHeight; }

int MultiRowTabStrip::tabAt(const QPoint& pos) const {
    for (int index = 0; index < count(); ++index) {
        if (tabRect(index).contains(pos)) {
            return index;
        }
    }
    return -1;
}

void MultiRowTabStrip::selectByUser(int index) {
    if (index == current_) {
        return;
    }
    current_ = index;
    update();
    emit currentChanged(index);
}

}  // namespace kanadex
