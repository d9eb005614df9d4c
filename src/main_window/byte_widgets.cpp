#include "main_window/byte_widgets.h"

#include "ui/cp932_text.h"

#include <QSignalBlocker>
#include <QStringList>

#include <utility>

namespace kanadex {

void BytesLabel::setBytes(std::string bytes) {
    bytes_ = std::move(bytes);
    setText(ShownText(bytes_));
    resize(sizeHint().width(), height());
}

void BytesLineEdit::setBytes(std::string bytes) {
    bytes_ = std::move(bytes);
    setText(ShownText(bytes_));
    setCursorPosition(0);  // a long value shows from its start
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

void NameList::setNames(std::vector<std::string> names) {
    const QSignalBlocker quiet(this);  // only the user's selection counts as a click
    names_ = std::move(names);
    clear();
    QStringList rows;
    rows.reserve(static_cast<qsizetype>(names_.size()));
    for (const std::string& name : names_) {
        rows << ShownText(name);
    }
    addItems(rows);
}

}  // namespace kanadex
