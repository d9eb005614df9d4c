#include "contacts/vcard_import_dialog.h"

#include "support/cp932.h"
#include "support/temp_dir.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <string>

namespace kanadex {
namespace {

// The dialog fits the screen it opens on, and can be made to fit a smaller one. The offscreen
// screen is 800 pixels wide, as a screen 1600 pixels wide is at scale 2, where the dialog opened
// 1920 pixels wide; the smallest screens at scales 1.5 and 2 (1366 x 768, 1600 x 900) leave
// 910 x 512 and 800 x 450 to it.
TEST(VCardImportDialogSizeTest, FitsTheScreenAtScalesOneToTwo) {
    const LineList file = {test::Cp932("0,あ,電話,FAX,メール,携帯,メモ")};
    VCardImportDialog dialog(
        ReadVCards(test::ReadBytes(std::string(KANADEX_VCARD_DIR) + "/rfc6350-4.0.vcf")),
        ContactsHeaderFrom(file), file, IdentityStore(), "1");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen.width(), 800);
    dialog.show();
    EXPECT_TRUE(screen.contains(dialog.frameGeometry()))
        << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height();
    const QSize least = dialog.minimumSizeHint().expandedTo(dialog.minimumSize());
    EXPECT_LE(least.width(), 800 - 20);
    EXPECT_LE(least.height(), 450 - 40);
}

}  // namespace
}  // namespace kanadex
