#pragma once

#include <QApplication>
#include <QString>

namespace kanadex {

// Shown once at start-up when no installed face draws Japanese; the program then goes on.
extern const QString kNoJapaneseFontMessage;

// The application as every window expects it, with the program's icon.
void SetUpApplication(QApplication& app);

// The main window's first state for a start-up show command.
Qt::WindowState FirstWindowState(int showCommand);

}  // namespace kanadex
