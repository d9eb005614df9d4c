#pragma once

#include <QApplication>
#include <QColor>
#include <QFont>

namespace kanadex {

// The colours the windows draw with.
inline const QColor kBlack(0, 0, 0);
inline const QColor kWhite(255, 255, 255);
inline const QColor kNavy(0, 0, 128);

// The windows' font: a proportional Japanese Gothic face, 12 pixels high, found once.
const QFont& WindowFont();

// The application as every window expects it: its name (the error box's caption), the widget
// style, the window font for every window, menu, hint and message box, hints that show their
// text as it is, and Qt's Japanese texts.
void SetUpWindowLook(QApplication& app);

}  // namespace kanadex
