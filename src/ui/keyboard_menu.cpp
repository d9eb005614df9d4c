/*
 * Turns a Shift+F10 press into a context menu event sent straight to the widget, and swallows the
 * press. Other events, and presses on disabled widgets, pass through unchanged.
 */
#include "ui/keyboard_menu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace kanadex {

bool KeyboardMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // The modifiers must equal Shift exactly: Ctrl+Shift+F10 goes on to the widget.
    if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isEnabled()) {
        return false;
    }
    // Where the Menu key's request points: at the caret of a control that has one.
    const QPoint pos = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, pos, widget->mapToGlobal(pos),
                              key->modifiers());
    QApplication::sendEvent(widget, &request);
    // The press counts as handled even if the widget ignores the request.
    return true;
}

}  // namespace kanadex
