#include "app/startup.h"

#include "app/icon_pixels.h"
#include "ui/error_box.h"
#include "ui/window_look.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace kanadex {

namespace {

constexpr int kLargeIconScale = 4;

// Each pixel of an image of 32-bit pixels made a square of scale by scale pixels. QImage::scaled
// draws the image through the raster engine, which starts two threads of Qt's pool for it, and
// the process waits for them again when it ends.
QImage Enlarged(const QImage& image, int scale) {
    QImage large(image.size() * scale, image.format());
    for (int y = 0; y < large.height(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(image.constScanLine(y / scale));
        auto* to = reinterpret_cast<quint32*>(large.scanLine(y));
        for (int x = 0; x < large.width(); ++x) {
            to[x] = from[x / scale];
        }
    }
    return large;
}

}  // namespace

// In English: without a Japanese face a Japanese message would show as boxes too.
const QString kNoJapaneseFontMessage = QStringLiteral(
    "No installed font can show Japanese text, so names and captions show as boxes.\n"
    "Install a Japanese font and start Kanadex again:\n"
    "sudo apt install fonts-ipafont-gothic fonts-noto-cjk");

void SetUpApplication(QApplication& app) {
    SetUpWindowLook(app);
    if (!CanDrawJapanese()) {
        ShowErrorBox(kNoJapaneseFontMessage);
    }
    const QImage image(kIconPixels.rgba, kIconPixels.width, kIconPixels.height,
                       QImage::Format_RGBA8888);
    // Also four times as large, pixel for pixel as the desktop's icon theme has it, for
    // scaled screens and task switchers that would otherwise blur the small one.
    QIcon icon(QPixmap::fromImage(image));
    icon.addPixmap(QPixmap::fromImage(Enlarged(image, kLargeIconScale)));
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
