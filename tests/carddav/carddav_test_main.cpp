#include "carddav/qt_messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>

// The client blocks in local event loops, which need an application object but no display.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    kanadex::test::CaptureQtMessages();
    // No test reaches the desktop's keyring: without a session bus a password lives for the run.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
