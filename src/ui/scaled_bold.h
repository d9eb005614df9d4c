#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>

class QPainter;

namespace kanadex {

// FreeType makes a face that has no bold style bold by widening its glyphs by a share of the
// font's pixel size. On a scaled display Qt draws the glyphs at the device's size, yet the share
// stays that of the font's own size: at twice the size the glyphs keep the same few device
// pixels of weight, and the text looks regular. Drawn as filled outlines, the glyphs are widened
// in the face's own units, in the same proportion at every scale, as they are at scale 1.

// Whether text drawn in the painter's font shows less weight than it does at scale 1.
bool LosesBold(const QPainter& painter);

// Draws the text as QPainter::drawText does; where the painter's font would lose its bold face,
// as filled outlines in the pen's colour.
void DrawBoldText(QPainter& painter, const QRectF& rect, int flags, const QString& text);

// Draws the laid-out lines once more as filled outlines, each range in its format's colours,
// over text that a stock widget has drawn with too little weight.
void OverdrawBold(QPainter& painter, const QTextLayout& layout, const QPointF& position,
                  QList<QTextLayout::FormatRange> ranges);

}  // namespace kanadex
