#include "app/startup.h"

#include "ui/error_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>

namespace kanadex {
namespace {

TEST(Startup, ShowCommandGivesTheFirstWindowState) {
    const struct {
        int command;
        Qt::WindowState state;
    } cases[] = {
        {0, Qt::WindowNoState},   {1, Qt::WindowNoState},   {2, Qt::WindowMinimized},
        {3, Qt::WindowMaximized}, {4, Qt::WindowNoState},   {5, Qt::WindowNoState},
        {6, Qt::WindowMinimized}, {7, Qt::WindowMinimized}, {8, Qt::WindowNoState},
        {9, Qt::WindowNoState},   {10, Qt::WindowNoState},  {11, Qt::WindowNoState},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstWindowState(c.command), c.state) << c.command;
    }
}

// The icon is built into the program from kanadex.png; it must be that picture, transparent
// pixels included, at its own size and at 128 pixels.
TEST(Startup, WindowIconIsThePictureOfThePng) {
    const QImage png(QStringLiteral(KANADEX_ICON_PNG));
    ASSERT_FALSE(png.isNull());
    int messages = 0;
    SetErrorBoxHandler([&messages](const QString&) { ++messages; });
    SetUpApplication(*qApp);
    SetErrorBoxHandler({});
    // Japanese faces are installed: nothing to say about fonts.
    EXPECT_EQ(messages, 0);
    const QIcon icon = QApplication::windowIcon();
    // And the 128-pixel image of the icon theme, each pixel four times over.
    ASSERT_EQ(icon.availableSizes(), QList<QSize>({png.size(), png.size() * 4}));
    EXPECT_EQ(icon.pixmap(png.size()).toImage().convertToFormat(QImage::Format_ARGB32),
              png.convertToFormat(QImage::Format_ARGB32));
    const QImage large =
        icon.pixmap(png.size() * 4).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(large, png.scaled(png.size() * 4).convertToFormat(QImage::Format_ARGB32));
}

}  // namespace
}  // namespace kanadex
