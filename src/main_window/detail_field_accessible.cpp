/*
 * Lets a screen reader read, select and move through the text of a BytesLineEdit. The factory at
 * the end makes a FieldAccessible for such a field and answers null for other objects, which
 * leaves them to Qt's other factories. FieldAccessible keeps no state of its own: its answers are
 * read from the widget at each call. Offsets count QString units of the shown text, not CP932
 * bytes.
 */
#include "main_window/detail_field_accessible.h"

#include "main_window/byte_widgets.h"

#include <QAccessibleWidget>
#include <QFontMetrics>

namespace kanadex {
namespace {

class FieldAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit FieldAccessible(BytesLineEdit* field)
        : QAccessibleWidget(field, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? field()->text() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = field()->isReadOnly();
        state.editable = !field()->isReadOnly();
        state.selectableText = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The result is a void pointer, so the cast to the text interface must come first: with
        // two base classes, that part of the object lies at another address than the object
        // itself.
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && field()->hasSelectedText()) {
            *startOffset = field()->selectionStart();
            *endOffset = field()->selectionEnd();
        }
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int) override { field()->deselect(); }
    void setSelection(int, int startOffset, int endOffset) override {
        // The field takes a start and a length, the interface a start and an end: 3 and 7 become 3
        // and 4. The index is ignored, as a line edit has a single selection.
        field()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override {
        return field()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(field()->text().size()); }
    // Measured from the caret, which the field places where its text lies however it scrolled.
    QRect characterRect(int offset) const override {
        const QString shown = field()->text();
        const QFontMetrics metrics(field()->font());
        const QRect caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // With the caret's centre at x 50 and 30 pixels of text before it, the text starts at 20;
        // a character 10 pixels into the text then stands at 30.
        const int textLeft =
            caret.center().x() - metrics.horizontalAdvance(shown.left(field()->cursorPosition()));
        const QRect character(textLeft + metrics.horizontalAdvance(shown.left(offset)), caret.top(),
                              metrics.horizontalAdvance(shown.mid(offset, 1)), caret.height());
        return {field()->mapToGlobal(character.topLeft()), character.size()};
    }
    int offsetAtPoint(const QPoint& point) const override {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    // The field scrolls to keep its caret in view, so this moves the real caret and drops any
    // selection.
    void scrollToSubstring(int startIndex, int) override { field()->setCursorPosition(startIndex); }
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    BytesLineEdit* field() const { return static_cast<BytesLineEdit*>(widget()); }
};

}  // namespace

QAccessibleInterface* DetailFieldAccessible(const QString&, QObject* object) {
    // BytesLineEdit declares no Q_OBJECT, so its class name does not tell it from a plain
    // QLineEdit; the dynamic_cast does.
    auto* field = dynamic_cast<BytesLineEdit*>(object);
    return field ? new FieldAccessible(field) : nullptr;
}

}  // namespace kanadex
