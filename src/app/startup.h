#pragma once

#include <QApplication>

namespace kanadex {

// The application as every window expects it, with the program's icon.
void SetUpApplication(QApplication& app);

// The main window's first state for a start-up show command.
Qt::WindowState FirstWindowState(int showCommand);

}  // namespace kanadex
