#pragma once

class QWidget;

namespace kanadex {

// Makes a window sized for a large screen no larger than the free area of the screen it opens
// on, frame and title bar included: at a scale factor of 2 a dialog of 960 pixels is 1920 wide.
void FitToScreen(QWidget& window);

}  // namespace kanadex
