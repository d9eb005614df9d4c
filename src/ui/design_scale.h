#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kanadex {

// The windows are laid out in the design's pixels; these give the pixels they take on this
// desktop, grown by DesignScale() (see window_look.h). With the design face they are the design's
// own.

int Scaled(int designPixels);
QPoint Scaled(const QPoint& design);
QSize Scaled(const QSize& design);
// By its edges, so that controls that meet in the design still meet, without gap or overlap.
QRect Scaled(const QRect& design);

}  // namespace kanadex
