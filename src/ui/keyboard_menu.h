#pragma once

#include <QObject>

namespace kanadex {

// Shift+F10 asks the focused control for its context menu, as the Menu key does: the desktop's
// keyboard sends a context menu request for the Menu key alone.
class KeyboardMenu : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kanadex
