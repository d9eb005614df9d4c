#pragma once

class QWidget;

namespace kanadex {

// Tells screen readers that a child of a widget that paints its own children (a tab, a name
// row) is now the selected one, and the focused one while the widget has the focus.
void AnnounceSelected(QWidget* widget, int child);
// Tells screen readers that the child has the focus, while the widget has it.
void AnnounceFocus(QWidget* widget, int child);

}  // namespace kanadex
