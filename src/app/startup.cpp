#include "app/startup.h"

#include "app/icon_pixels.h"
#include "platform/memory_reuse.h"
#include "ui/window_look.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace kanadex {

void SetUpApplication(QApplication& app) {
    KeepFreedMemoryForReuse();
    SetUpWindowLook(app);
    const QImage icon(kIconPixels.rgba, kIconPixels.width, kIconPixels.height,
                      QImage::Format_RGBA8888);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

Qt::WindowState FirstWindowState(int showCommand) {
    switch (showCommand) {
        case 2:  // show minimized
        case 6:  // minimize
        case 7:  // show minimized, not active
            return Qt::WindowMinimized;
        case 3:  // show maximized
            return Qt::WindowMaximized;
        default:
            return Qt::WindowNoState;
    }
}

}  // namespace kanadex
