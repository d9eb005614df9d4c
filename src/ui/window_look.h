#pragma once

#include <QApplication>
#include <QColor>
#include <QFont>

namespace kanadex {

// The colours the windows draw with.
inline const QColor kBlack(0, 0, 0);
inline const QColor kWhite(255, 255, 255);
inline const QColor kNavy(0, 0, 128);

// The windows' font, found once and the same in every locale: a proportional Japanese Gothic
// face, 12 pixels high; without one, another face that draws Japanese, at the size at which its
// lines fit the windows' rows.
const QFont& WindowFont();

// How much larger than their design the windows are laid out: 1 with the design face. A face
// whose lines are taller than the design's 12-pixel rows at a legible size makes the rows grow
// to hold them, and with them every place and size of the windows, as a display scale factor
// would, rather than drawing the text smaller still.
double DesignScale();

// The window's face at the size that stands for a size of the design (the about area's 16
// pixels): that size in the design face, smaller in the same measure as a fallback face is.
QFont WindowFontAt(int designPixelSize);

// Whether any installed face draws Japanese; without one every name shows as boxes.
bool CanDrawJapanese();

// The application as every window expects it: its name (the error box's caption), the widget
// style and its colours, the window font for every window, menu, hint and message box, hints that
// show their text as it is, Shift+F10 for the context menu, and Qt's Japanese texts.
void SetUpWindowLook(QApplication& app);

}  // namespace kanadex
