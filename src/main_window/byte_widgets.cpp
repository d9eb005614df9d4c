#include "main_window/byte_widgets.h"

#include "main_window/frame_click.h"
#include "ui/cp932_text.h"

#include <QPainter>
#include <QStringList>

#include <utility>

namespace kanadex {

BytesLabel::BytesLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void BytesLabel::setBytes(std::string_view bytes) {
    setText(ShownText(bytes));
    resize(sizeHint().width(), height());
    if (field_ != nullptr) {
        field_->setAccessibleName(text());
    }
}

void BytesLabel::setField(QWidget* field) {
    field_ = field;
    field_->setAccessibleName(text());
}

void BytesLineEdit::setBytes(std::string bytes) {
    bytes_ = std::move(bytes);
    setText(ShownText(bytes_));
    setCursorPosition(0);  // a long value shows from its start
}

void BytesLineEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    // An editable field draws its own caret.
    if (!isReadOnly() || !hasFocus()) {
        return;
    }
    const QRect caret = cursorRect();
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    const int x = caret.center().x();
    painter.drawLine(x, caret.top(), x, caret.bottom());
}

void MemoView::setLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    QStringList shown;
    for (const std::string& line : lines_) {
        shown << ShownText(line);
    }
    setPlainText(shown.join(u'\n'));
}

QString MemoView::wholeText() const {
    QString text;
    for (const std::string& line : lines_) {
        text += ShownText(line) + QStringLiteral("\r\n");
    }
    return text;
}

bool MemoView::event(QEvent* event) {
    if (IsFrameClick(event)) {
        emit customContextMenuRequested(InViewport(this, event));
        return true;
    }
    return QPlainTextEdit::event(event);
}

}  // namespace kanadex
