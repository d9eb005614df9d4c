#pragma once

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QEvent>

namespace kanadex {

// A scrolled control passes a right-click on its frame to its parent; here the frame belongs to
// the control, and the place is told in viewport terms, as for a click inside.
inline bool IsFrameClick(const QEvent* event) {
    return event->type() == QEvent::ContextMenu &&
           static_cast<const QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard;
}

inline QPoint InViewport(const QAbstractScrollArea* area, const QEvent* event) {
    return area->viewport()->mapFrom(area, static_cast<const QContextMenuEvent*>(event)->pos());
}

}  // namespace kanadex
