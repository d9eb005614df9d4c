#include "support/japanese_desktop.h"
#include "support/temp_dir.h"
#include "ui/window_look.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv) {
    // Listing the tests also creates the application, before CTest's environment applies.
    kanadex::test::UseJapaneseDesktop();
    // Readings typed in the windows under test are kept in a state folder of the run's own.
    const kanadex::test::TempDir state;
    ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    // No test reaches the desktop's keyring: without a session bus a password lives for the run.
    // (CTest cannot take this beside the state folder: CMake 3.25's test discovery splits a list
    // of environment changes into separate properties.)
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication app(argc, argv);
    kanadex::SetUpWindowLook(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
