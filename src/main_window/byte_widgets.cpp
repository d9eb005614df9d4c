/*
 * Turns CP932 bytes into display text through ShownText; the line edit and the memo also keep the
 * bytes, so that callers read back what was set. Painting goes to Qt first; when LosesBold answers
 * true for the painter, the same text is drawn once more on top through OverdrawBold. That second
 * drawing must repeat Qt's placement and the selection's colour, or it would not cover the first.
 */
#include "main_window/byte_widgets.h"

#include "main_window/detail_field_accessible.h"
#include "main_window/frame_click.h"
#include "ui/cp932_text.h"
#include "ui/scaled_bold.h"

#include <QAccessible>
#include <QPainter>
#include <QStringList>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace kanadex {

BytesLabel::BytesLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void BytesLabel::setBytes(std::string_view bytes) {
    setText(ShownText(bytes));
    resize(sizeHint().width(), height());
    // setBytes and setField both pass the text on, so they may be called in either order.
    if (field_ != nullptr) {
        field_->setAccessibleName(text());
    }
}

void BytesLabel::setField(QWidget* field) {
    field_ = field;
    field_->setAccessibleName(text());
}

BytesLineEdit::BytesLineEdit(QWidget* parent) : QLineEdit(parent) {
    // The static has the first field install the factory, once for the program; the comma gives
    // the void call a value to initialise it with.
    static const bool accessible = (QAccessible::installFactory(DetailFieldAccessible), true);
    (void)accessible;
}

void BytesLineEdit::setBytes(std::string bytes) {
    // Only this method changes bytes_; text typed into an editable field does not reach it.
    bytes_ = std::move(bytes);
    setText(ShownText(bytes_));
    setCursorPosition(0);  // a long value shows from its start
}

void BytesLineEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    if (LosesBold(painter)) {
        overdrawBold(painter);
    }
    // An editable field draws its own caret.
    if (!isReadOnly() || !hasFocus()) {
        return;
    }
    const QRect caret = cursorRect();
    painter.setPen(palette().color(QPalette::Text));
    const int x = caret.center().x();
    painter.drawLine(x, caret.top(), x, caret.bottom());
}

// The field's text laid out as the field lays it out, one line that does not wrap, placed where
// the field's cursor rectangle says the text lies.
void BytesLineEdit::overdrawBold(QPainter& painter) const {
    QTextLayout layout(displayText(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // The cursor rectangle starts 5 pixels left of the caret's place in the text.
    const QRect caret = cursorRect();
    // For a scrolled text, a caret rectangle at x 95 with the caret 300 into the line gives 95 + 5
    // - 300 = -200: the text starts left of the field.
    const QPointF origin(caret.x() + 5 - qRound(line.cursorToX(cursorPosition())), caret.y());

    QStyleOptionFrame frame;
    initStyleOption(&frame);
    painter.setClipRect(style()->subElementRect(QStyle::SE_LineEditContents, &frame, this) -
                        textMargins());
    painter.setPen(palette().color(QPalette::Text));
    QList<QTextLayout::FormatRange> ranges(1);
    ranges[0] = {0, static_cast<int>(displayText().size()), {}};
    ranges[0].format.setForeground(palette().text());
    if (hasSelectedText()) {
        QTextLayout::FormatRange selected{
            selectionStart(), static_cast<int>(selectedText().size()), {}};
        selected.format.setForeground(palette().highlightedText());
        ranges.append(selected);
    }
    OverdrawBold(painter, layout, origin, ranges);
    // paintEvent goes on to draw the caret with this same painter, so the clip must not outlast
    // the text.
    painter.setClipping(false);
}

void MemoView::setLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    QStringList shown;
    for (const std::string& line : lines_) {
        shown << ShownText(line);
    }
    setPlainText(shown.join(u'\n'));
}

// No lines and one empty line look alike on screen but differ here: the first gives an empty text,
// the second a lone CR LF.
QString MemoView::wholeText() const {
    QString text;
    for (const std::string& line : lines_) {
        text += ShownText(line) + QStringLiteral("\r\n");
    }
    return text;
}

bool MemoView::event(QEvent* event) {
    if (IsFrameClick(event)) {
        // A place on the frame can be negative: with the viewport at (2, 2), a click at (0, 0) is
        // told as (-2, -2). Returning true keeps the event from the parent.
        emit customContextMenuRequested(InViewport(this, event));
        return true;
    }
    return QPlainTextEdit::event(event);
}

// Each visible line once more, from the layouts the memo itself has drawn, at the places it drew
// them.
void MemoView::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    painter.setFont(font());
    if (!LosesBold(painter)) {
        return;
    }
    painter.setPen(palette().color(QPalette::Text));
    const QTextCursor cursor = textCursor();
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF box = blockBoundingGeometry(block).translated(offset);
        if (box.top() > event->rect().bottom()) {
            break;
        }
        QList<QTextLayout::FormatRange> ranges(1);
        ranges[0] = {0, block.length(), {}};
        ranges[0].format.setForeground(palette().text());
        // Document positions are cut to this block: a selection from 8 to 20 gives a block at 5 of
        // length 10 the range 3 to 10. For a block wholly outside it, start is not below end and
        // no range is added.
        const int start = std::max(cursor.selectionStart() - block.position(), 0);
        const int end = std::min(cursor.selectionEnd() - block.position(), block.length());
        if (start < end) {
            QTextLayout::FormatRange selected{start, end - start, {}};
            selected.format.setForeground(palette().highlightedText());
            ranges.append(selected);
        }
        OverdrawBold(painter, *block.layout(), box.topLeft(), ranges);
    }
}

}  // namespace kanadex
