#include "main_window/name_list.h"

#include "main_window/frame_click.h"
#include "main_window/name_list_accessible.h"
#include "readings/name_readings.h"
#include "records/record_line.h"
#include "records/search_fold.h"
#include "ui/cp932_text.h"
#include "ui/announce_selected.h"
#include "ui/design_scale.h"
#include "ui/scaled_bold.h"
#include "ui/window_look.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace kanadex {
namespace {

constexpr int kTextIndent = 2;

// The design's row height, grown with the window where the face needs taller rows.
int RowHeight() { return Scaled(kNameRowHeight); }

// Kana as the search folds them, without blanks.
std::u16string SoundOf(const std::u16string& kana) {
    std::u16string sound = FoldTyped(kana);
    std::erase_if(sound, [](char16_t c) { return c == u' '; });
    return sound;
}

}  // namespace

NameList::NameList(QWidget* parent) : QAbstractScrollArea(parent) {
    static const bool accessible = (QAccessible::installFactory(NameListAccessible), true);
    (void)accessible;
    setFocusPolicy(Qt::StrongFocus);
    // Names that start with kana or kanji are reached by typing them through the input method.
    setAttribute(Qt::WA_InputMethodEnabled);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
}

void NameList::setNames(LineList names) { setRows(std::move(names), false); }

void NameList::setRecords(LineList lines) { setRows(std::move(lines), true); }

void NameList::setRows(LineList rows, bool records) {
    rows_ = std::move(rows);
    rowsAreRecords_ = records;
    current_ = -1;
    typed_.clear();
    updateScrollRange();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reordered);
    }
}

std::string_view NameList::name(int row) const {
    if (row < 0 || row >= count()) {
        throw std::out_of_range("no name in row " + std::to_string(row));
    }
    const std::string_view shown = rows_[static_cast<std::size_t>(row)];
    return rowsAreRecords_ ? GetFieldView(shown, 2) : shown;
}

QString NameList::text(int row) const { return ShownText(name(row)); }

int NameList::count() const { return static_cast<int>(rows_.size()); }

void NameList::setCurrentRow(int row) {
    const int before = current_;
    current_ = row >= 0 && row < count() ? row : -1;
    if (current_ >= 0) {
        scrollToRow(current_);
    }
    viewport()->update();
    if (current_ >= 0 && current_ != before) {
        AnnounceSelected(this, current_);
        emit chosen();
    }
}

QRect NameList::rowRect(int row) const {
    const int top = (row - verticalScrollBar()->value()) * RowHeight();
    return {0, top, viewport()->width(), RowHeight()};
}

// The row that is or would be at a height in the viewport, above or below it included, whether
// there is a name in it or not.
int NameList::rowAt(int y) const {
    const int height = RowHeight();
    const int offset = y >= 0 ? y / height : -((height - 1 - y) / height);
    return verticalScrollBar()->value() + offset;
}

int NameList::fullRowsInView() const { return std::max(viewport()->height() / RowHeight(), 1); }

// The list scrolls by whole rows, and the last row, once scrolled to, sits at the bottom.
void NameList::updateScrollRange() {
    const int rows = fullRowsInView();
    verticalScrollBar()->setPageStep(rows);
    verticalScrollBar()->setRange(0, std::max(count() - rows, 0));
}

void NameList::scrollToRow(int row) {
    QScrollBar* bar = verticalScrollBar();
    if (row < bar->value()) {
        bar->setValue(row);
    } else if (row >= bar->value() + fullRowsInView()) {
        bar->setValue(row - fullRowsInView() + 1);
    }
}

bool NameList::event(QEvent* event) {
    if (IsFrameClick(event)) {
        emit customContextMenuRequested(InViewport(this, event));
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void NameList::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    // The list's own focus is told once this handler has run; then the selected name, so that a
    // screen reader says the name rather than only that a list has the focus.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (current_ >= 0) {
                AnnounceFocus(this, current_);
            }
        },
        Qt::QueuedConnection);
}

void NameList::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void NameList::keyPressEvent(QKeyEvent* event) {
    if (count() == 0) {
        event->ignore();
        return;
    }
    const int page = std::max(fullRowsInView() - 1, 1);
    int row = current_;
    switch (event->key()) {
        case Qt::Key_Up:
            row = std::max(current_ - 1, 0);
            break;
        case Qt::Key_Down:
            row = std::min(current_ + 1, count() - 1);
            break;
        case Qt::Key_PageUp:
            row = std::max(current_ - page, 0);
            break;
        case Qt::Key_PageDown:
            row = std::min(std::max(current_, 0) + page, count() - 1);
            break;
        case Qt::Key_Home:
            row = 0;
            break;
        case Qt::Key_End:
            row = count() - 1;
            break;
        default:
            if (event->text().isEmpty() || !event->text().front().isPrint() ||
                (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                event->ignore();
                return;
            }
            searchTyped(event->text());
            return;
    }
    setCurrentRow(row);
}

void NameList::inputMethodEvent(QInputMethodEvent* event) {
    if (composing_ != event->preeditString()) {
        composing_ = event->preeditString();
        viewport()->update();
    }
    if (!event->commitString().isEmpty() && count() > 0) {
        searchTyped(event->commitString());
    }
    event->accept();
}

// The input method's candidate window opens beside the selected row.
QVariant NameList::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImCursorRectangle: {
            const QRect row = rowRect(std::max(current_, 0));
            return QRect(viewport()->mapTo(this, row.topLeft()), row.size());
        }
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void NameList::searchTyped(const QString& typed) {
    const bool continues = sinceTyped_.isValid() &&
                           sinceTyped_.elapsed() < QApplication::keyboardInputInterval();
    typed_ = continues ? typed_ + typed : typed;
    sinceTyped_.start();
    // A first letter looks from the next row on, so that typing it again steps through the
    // names that start with it; further letters narrow the search from the row they found.
    const int start = current_ < 0 ? 0 : current_ + (continues ? 0 : 1);
    for (int i = 0; i < count(); ++i) {
        const int row = (start + i) % count();
        if (text(row).startsWith(typed_, Qt::CaseInsensitive)) {
            setCurrentRow(row);
            return;
        }
    }
    // No name starts with what was typed: kana typed reach a name written in kanji by its
    // reading, in any kind of kana and past the blank between family and given name.
    const std::u16string sound = SoundOf(typed_.toStdU16String());
    NameReadings& readings = ProgramReadings();
    for (int i = 0; !sound.empty() && i < count(); ++i) {
        const int row = (start + i) % count();
        const std::optional<NameReading>& reading = readings.Of(name(row));
        if (reading && SoundOf(QString::fromStdString(reading->text).toStdU16String())
                           .starts_with(sound)) {
            setCurrentRow(row);
            return;
        }
    }
}

void NameList::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A click below the last name changes nothing.
    const int row = rowAt(event->position().toPoint().y());
    if (row >= 0 && row < count()) {
        chooseRow(row);
    }
}

void NameList::chooseRow(int row) {
    if (row == current_) {
        emit chosen();
    } else {
        setCurrentRow(row);
    }
}

// Dragging with the button held moves the selection along, scrolling past the edges.
void NameList::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || count() == 0) {
        return;
    }
    setCurrentRow(std::clamp(rowAt(event->position().toPoint().y()), 0, count() - 1));
}

void NameList::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    paintRows(painter);
    if (!composing_.isEmpty()) {
        paintComposing(painter);
    }
}

// The text being composed stands over the selected row, where the typed text takes effect, and
// the candidate window opens beside it. Underlined, as composed text is everywhere.
void NameList::paintComposing(QPainter& painter) const {
    QFont underlined = font();
    underlined.setBold(true);
    underlined.setUnderline(true);
    painter.setFont(underlined);
    const QRect row = rowRect(std::max(current_, 0));
    const int width = painter.fontMetrics().horizontalAdvance(composing_) + 2 * kTextIndent;
    const QRect box(row.topLeft(), QSize(std::min(std::max(width, 1), row.width()), row.height()));
    painter.fillRect(box, kWhite);
    painter.setPen(kNavy);
    DrawBoldText(painter, box.adjusted(kTextIndent, 0, 0, 0),
                 Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, composing_);
}

void NameList::paintRows(QPainter& painter) const {
    if (count() == 0) {
        // An empty list shows its focus on the row a first name would take.
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
            painter.drawRect(0, 0, viewport()->width() - 1, RowHeight() - 1);
        }
        return;
    }
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    const int first = verticalScrollBar()->value();
    const int end = std::min(first + viewport()->height() / RowHeight() + 1, count());
    for (int row = first; row < end; ++row) {
        const QRect rect = rowRect(row);
        const bool selected = row == current_;
        painter.fillRect(rect, selected ? kWhite : kNavy);
        painter.setPen(selected ? kNavy : kWhite);
        // The focus is a solid frame round the row, drawn under the name: the name's glyphs fill
        // the row's height, and a frame over them would make it hard to read.
        if (selected && hasFocus()) {
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
        }
        DrawBoldText(painter, rect.adjusted(kTextIndent, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text(row));
    }
}

void NameList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void NameList::scrollContentsBy(int, int) { viewport()->update(); }

}  // namespace kanadex
