#include "ui/fit_screen.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace kanadex {

void FitToScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    // Before the window shows, the window manager's frame is not known: the style's measures
    // stand in for it.
    const int frame = window.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2;
    const int titleBar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QSize room = screen->availableGeometry().size() - QSize(frame, frame + titleBar);
    window.resize(window.size().boundedTo(room).expandedTo(window.minimumSizeHint()));
}

}  // namespace kanadex
