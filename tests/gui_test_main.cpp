#include "support/japanese_desktop.h"
#include "ui/window_look.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // Listing the tests also creates the application, before CTest's environment applies.
    kanadex::test::UseJapaneseDesktop();
    QApplication app(argc, argv);
    kanadex::SetUpWindowLook(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
