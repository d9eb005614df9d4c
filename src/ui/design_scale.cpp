/*
 * Multiplies design pixels by DesignScale() and rounds to the nearest whole pixel.
 */
#include "ui/design_scale.h"

#include "ui/window_look.h"

#include <cmath>

namespace kanadex {

int Scaled(int designPixels) { return static_cast<int>(std::lround(designPixels * DesignScale())); }

QPoint Scaled(const QPoint& design) { return {Scaled(design.x()), Scaled(design.y())}; }

QSize Scaled(const QSize& design) { return {Scaled(design.width()), Scaled(design.height())}; }

// At scale 1.5, left 1 and width 1 give edges 2 and 3, so width 1; a neighbour at 2 starts at 3.
QRect Scaled(const QRect& design) {
    const int left = Scaled(design.left());
    const int top = Scaled(design.top());
    return {left, top, Scaled(design.left() + design.width()) - left,
            Scaled(design.top() + design.height()) - top};
}

}  // namespace kanadex
