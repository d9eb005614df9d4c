#include "ui/window_look.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace kanadex {
namespace {

// The windows are handed a face that is there, so no widget searches for a substitute; it is a
// Japanese Gothic face of the list, at 12 pixels.
TEST(WindowLook, FontIsAnInstalledFaceOfTheList) {
    const QFont& font = WindowFont();
    const QFontInfo shown(font);
    EXPECT_EQ(shown.family(), font.family());
    EXPECT_TRUE(QStringList({"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic", "Noto Sans CJK JP"})
                    .contains(font.family()))
        << font.family().toStdString();
    EXPECT_EQ(shown.pixelSize(), 12);
}

}  // namespace
}  // namespace kanadex
