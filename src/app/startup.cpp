#include "app/startup.h"

#include "app/icon_pixels.h"
#include "platform/memory_reuse.h"
#include "ui/error_box.h"
#include "ui/window_look.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace kanadex {

namespace {

constexpr int kLargeIconScale = 4;

}  // namespace

// In English: without a Japanese face a Japanese message would show as boxes too.
const QString kNoJapaneseFontMessage = QStringLiteral(
    "No installed font can show Japanese text, so names and captions show as boxes.\n"
    "Install a Japanese font and start Kanadex again:\n"
    "sudo apt install fonts-ipafont-gothic fonts-noto-cjk");

void SetUpApplication(QApplication& app) {
    KeepFreedMemoryForReuse();
    SetUpWindowLook(app);
    if (!CanDrawJapanese()) {
        ShowErrorBox(kNoJapaneseFontMessage);
    }
    const QImage image(kIconPixels.rgba, kIconPixels.width, kIconPixels.height,
                       QImage::Format_RGBA8888);
    // Also four times as large, pixel for pixel as the desktop's icon theme has it, for
    // scaled screens and task switchers that would otherwise blur the small one.
    QIcon icon(QPixmap::fromImage(image));
    icon.addPixmap(QPixmap::fromImage(image.scaled(image.size() * kLargeIconScale)));
    QApplication::setWindowIcon(icon);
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
