#include "main_window/byte_widgets.h"

#include "main_window/name_list_delegate.h"
#include "ui/cp932_text.h"

#include <QAbstractListModel>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStringList>

#include <stdexcept>
#include <utility>

namespace kanadex {

namespace {

// A scrolled control passes a right-click on its frame to its parent; here the frame belongs to
// the control, and the place is told in viewport terms, as for a click inside.
bool IsFrameClick(const QEvent* event) {
    return event->type() == QEvent::ContextMenu &&
           static_cast<const QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard;
}

QPoint InViewport(const QAbstractScrollArea* area, const QEvent* event) {
    return area->viewport()->mapFrom(area, static_cast<const QContextMenuEvent*>(event)->pos());
}

}  // namespace

BytesLabel::BytesLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void BytesLabel::setBytes(std::string_view bytes) {
    setText(ShownText(bytes));
    resize(sizeHint().width(), height());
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

class NameListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setNames(PackedLines names) {
        beginResetModel();
        names_ = std::move(names);
        endResetModel();
    }

    std::string_view name(int row) const {
        if (row < 0 || static_cast<std::size_t>(row) >= names_.size()) {
            throw std::out_of_range("no such name");
        }
        return names_[static_cast<std::size_t>(row)];
    }

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(names_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) {
            return {};
        }
        return ShownText(name(index.row()));
    }

private:
    PackedLines names_;
};

NameList::NameList(QWidget* parent) : QListView(parent), names_(new NameListModel(this)) {
    setModel(names_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    emit chosen();
                }
            });
}

void NameList::setNames(PackedLines names) {
    const QSignalBlocker quiet(this);  // only the user's selection counts as a click
    names_->setNames(std::move(names));
}

std::string_view NameList::name(int row) const { return names_->name(row); }

QString NameList::text(int row) const { return ShownText(name(row)); }

int NameList::count() const { return names_->rowCount({}); }

int NameList::currentRow() const { return currentIndex().row(); }

void NameList::setCurrentRow(int row) {
    selectionModel()->setCurrentIndex(names_->index(row), QItemSelectionModel::ClearAndSelect);
}

QItemSelectionModel::SelectionFlags NameList::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    // Neither a click below the last row nor Ctrl on the selected row takes the selection away.
    if (!index.isValid()) {
        return QItemSelectionModel::NoUpdate;
    }
    return QListView::selectionCommand(index, event) == QItemSelectionModel::NoUpdate
               ? QItemSelectionModel::NoUpdate
               : QItemSelectionModel::ClearAndSelect;
}

bool NameList::event(QEvent* event) {
    if (IsFrameClick(event)) {
        emit customContextMenuRequested(InViewport(this, event));
        return true;
    }
    return QListView::event(event);
}

void NameList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    const int before = currentRow();
    QListView::mousePressEvent(event);
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (pressed.isValid() && pressed.row() == before) {
        emit chosen();
    }
}

void NameList::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    // An empty list shows its focus on the row a first name would take.
    if (count() > 0 || !hasFocus()) {
        return;
    }
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
    painter.drawRect(0, 0, viewport()->width() - 1, kNameRowHeight - 1);
}

}  // namespace kanadex
