#include "carddav/qt_messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

// The client blocks in local event loops, which need an application object but no display.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    kanadex::test::CaptureQtMessages();
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
