#pragma once

#include <QApplication>

namespace kanadex {

// The application as every window expects it: its name (the error box's caption), the widget
// style, the window font, Qt's Japanese texts and the icon.
void SetUpApplication(QApplication& app);

// The main window's first state for a start-up show command.
Qt::WindowState FirstWindowState(int showCommand);

}  // namespace kanadex
