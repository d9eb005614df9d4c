#include "app/startup.h"

#include "ui/window_look.h"

#include <QIcon>

static void LoadResources() { Q_INIT_RESOURCE(kanadex); }

namespace kanadex {

void SetUpApplication(QApplication& app) {
    LoadResources();
    SetUpWindowLook(app);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kanadex.png")));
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
