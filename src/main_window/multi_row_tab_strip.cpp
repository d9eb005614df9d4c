#include "main_window/multi_row_tab_strip.h"

#include "main_window/tab_strip_accessible.h"
#include "ui/announce_selected.h"
#include "ui/design_scale.h"
#include "ui/scaled_bold.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

#include <algorithm>
#include <vector>

namespace kanadex {

namespace {

// Every tab has the same size whatever its caption, so that the rows line up in columns; the
// design's 40 x 16, grown with the window's rows.
int TabWidth() { return Scaled(40); }
int TabHeight() { return Scaled(16); }
// A caption keeps this far from each side of its tab, clear of the tab's edges.
constexpr int kCaptionInset = 2;

}  // namespace

QRect MultiRowTabStrip::CaptionRoom(const QRect& tab) {
    return tab.adjusted(kCaptionInset, 1, -kCaptionInset, -1);
}

MultiRowTabStrip::MultiRowTabStrip(QWidget* parent) : QWidget(parent) {
    static const bool accessible = (QAccessible::installFactory(TabStripAccessible), true);
    (void)accessible;
    // A click on a tab takes the focus itself; a click on the page must leave it where it is.
    setFocusPolicy(Qt::TabFocus);
}

void MultiRowTabStrip::addTab(const QString& caption) {
    captions_.append(caption);
    if (current_ < 0) {
        current_ = 0;
    }
    update();
}

int MultiRowTabStrip::count() const { return static_cast<int>(captions_.size()); }

QString MultiRowTabStrip::tabText(int index) const { return captions_.value(index); }

void MultiRowTabStrip::setTabText(int index, const QString& caption) {
    if (index < 0 || index >= count()) {
        return;
    }
    const bool hadCaption = !captions_[index].isEmpty();
    captions_[index] = caption;
    update();
    if (!QAccessible::isActive()) {
        return;
    }
    // A tab that gains or loses its caption comes into a reader's list of tabs or leaves it.
    if (hadCaption != !caption.isEmpty()) {
        QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reordered);
    } else if (hadCaption) {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        renamed.setChild(TabChild(*this, index));
        QAccessible::updateAccessibility(&renamed);
    }
}

int MultiRowTabStrip::currentIndex() const { return current_; }

void MultiRowTabStrip::setCurrentIndex(int index) {
    if (index < 0 || index >= count() || index == current_) {
        return;
    }
    current_ = index;
    update();
    AnnounceSelected(this, TabChild(*this, index));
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
    return {(index % perRow) * TabWidth(), (rows - 1 - behindFront) * TabHeight(), TabWidth(),
            TabHeight()};
}

QRect MultiRowTabStrip::pageRect() const {
    const int top = rowsHeight();
    return {0, top, width(), std::max(0, height() - top)};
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
    frame.tabBarSize = QSize(std::min(count(), tabsPerRow()) * TabWidth(), rowsHeight());
    frame.tabBarRect = QRect(QPoint(0, 0), frame.tabBarSize);
    frame.selectedTabRect = tabRect(current_);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);

    // Back rows first and the selected tab last, so that the raised selected tab lies over
    // its neighbours and over the page's top edge.
    std::vector<int> order;
    for (int index = 0; index < count(); ++index) {
        if (index != current_) {
            order.push_back(index);
        }
    }
    if (current_ >= 0) {
        order.push_back(current_);
    }
    for (const int index : order) {
        paintTab(painter, index);
    }
}

// Tabs are drawn here rather than by the style: the styles pad a tab's caption for tabs sized
// to fit it, which leaves a 16-pixel slice of a 40-pixel tab, and they draw rows apart.
void MultiRowTabStrip::paintTab(QPainter& painter, int index) const {
    const bool selected = index == current_;
    // The selected tab stands out by two pixels on each side and above, and reaches down over
    // the page's edge so that it joins the page.
    const QRect tab = selected ? tabRect(index).adjusted(-2, -2, 2, 1) : tabRect(index);
    const QPalette& colours = palette();
    painter.fillRect(tab, colours.button());

    painter.setPen(colours.color(QPalette::Light));
    painter.drawLine(tab.left(), tab.top() + 2, tab.left(), tab.bottom());
    painter.drawLine(tab.left() + 2, tab.top(), tab.right() - 2, tab.top());
    painter.drawPoint(tab.left() + 1, tab.top() + 1);
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawLine(tab.right() - 1, tab.top() + 1, tab.right() - 1, tab.bottom());
    painter.setPen(colours.color(QPalette::Shadow));
    painter.drawLine(tab.right(), tab.top() + 2, tab.right(), tab.bottom());
    painter.drawPoint(tab.right() - 1, tab.top() + 1);

    const QRect room = CaptionRoom(tabRect(index));
    const QString caption = captions_[index];
    const int textWidth = painter.fontMetrics().horizontalAdvance(caption);
    // A caption that fits is centred; a longer one shows its beginning and is cut at the end.
    const QRect text = textWidth <= room.width()
                           ? QRect(room.left() + (room.width() - textWidth) / 2, room.top(),
                                   textWidth, room.height())
                           : room;
    painter.save();
    painter.setClipRect(room);
    painter.setPen(colours.color(QPalette::WindowText));
    DrawBoldText(painter, text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    painter.restore();

    if (selected && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.backgroundColor = colours.color(QPalette::Button);
        // Around the caption, inside the tab; around the whole inside of an uncaptioned one.
        focus.rect = caption.isEmpty() ? room : text.adjusted(-1, 0, 1, 0).intersected(tab);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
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
    chooseTab(index);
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
        chooseTab(target);
    }
}

int MultiRowTabStrip::tabsPerRow() const { return std::max(1, width() / TabWidth()); }

int MultiRowTabStrip::rowCount() const { return (count() + tabsPerRow() - 1) / tabsPerRow(); }

int MultiRowTabStrip::rowsHeight() const { return rowCount() * TabHeight(); }

int MultiRowTabStrip::tabAt(const QPoint& pos) const {
    for (int index = 0; index < count(); ++index) {
        if (tabRect(index).contains(pos)) {
            return index;
        }
    }
    return -1;
}

void MultiRowTabStrip::chooseTab(int index) {
    if (index == current_ || index < 0 || index >= count()) {
        return;
    }
    current_ = index;
    update();
    AnnounceSelected(this, TabChild(*this, index));
    emit currentChanged(index);
}

}  // namespace kanadex
