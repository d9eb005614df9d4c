#include "ui/window_look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QStyle>
#include <gtest/gtest.h>

namespace kanadex {
namespace {

// The windows are handed the face with the design's metrics at 12 pixels, found the same under
// the Japanese locale, which lists it as "IPA Pゴシック", as under any other. (The design face
// itself is not a Debian package; IPAPGothic is, from scripts/install-deps.)
TEST(WindowLook, FontIsTheFaceWithTheDesignMetricsInEveryLocale) {
    ASSERT_FALSE(QFontDatabase::hasFamily(QStringLiteral("MS PGothic")));
    const QFont& font = WindowFont();
    EXPECT_EQ(font.family(), QStringLiteral("IPAPGothic"));
    const QFontInfo shown(font);
    EXPECT_EQ(shown.family(), QFontInfo(QFont(QStringLiteral("IPA Pゴシック"))).family());
    EXPECT_EQ(shown.pixelSize(), 12);
    EXPECT_EQ(WindowFontAt(16).pixelSize(), 16);
    EXPECT_EQ(WindowFontAt(16).family(), font.family());
    EXPECT_TRUE(CanDrawJapanese());
    // Its lines fit the design's rows: nothing grows.
    EXPECT_EQ(DesignScale(), 1.0);
}

// A dark desktop theme hands the application white text on dark backgrounds; the windows keep
// their own colours, background and text alike, in every state.
TEST(WindowLook, ADarkThemeChangesNoColour) {
    QApplication::setPalette(QPalette(Qt::white, QColor(0x30, 0x30, 0x30)));
    SetUpWindowLook(*qApp);
    const QPalette used = QApplication::palette();
    const QPalette own = QApplication::style()->standardPalette();
    EXPECT_EQ(used.color(QPalette::Window), QColor(0xd4, 0xd0, 0xc8));
    EXPECT_EQ(used.color(QPalette::WindowText), QColor(Qt::black));
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            EXPECT_EQ(used.color(group, QPalette::ColorRole(role)),
                      own.color(group, QPalette::ColorRole(role)))
                << group << " " << role;
        }
    }
}

}  // namespace
}  // namespace kanadex
