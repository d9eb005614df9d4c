#include "app/startup.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kanadex
