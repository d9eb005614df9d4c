/*
 * Sends Qt accessibility events for one child of a widget, and does nothing while no assistive
 * tool is active. A selection is announced first and then handed on to AnnounceFocus, which stays
 * silent unless the widget has the focus.
 */
#include "ui/announce_selected.h"

#include <QAccessible>
#include <QWidget>

namespace kanadex {

void AnnounceSelected(QWidget* widget, int child) {
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleEvent selected(widget, QAccessible::Selection);
    selected.setChild(child);
    QAccessible::updateAccessibility(&selected);
    AnnounceFocus(widget, child);
}

void AnnounceFocus(QWidget* widget, int child) {
    if (!QAccessible::isActive() || !widget->hasFocus()) {
        return;
    }
    QAccessibleEvent focused(widget, QAccessible::Focus);
    focused.setChild(child);
    QAccessible::updateAccessibility(&focused);
}

}  // namespace kanadex
