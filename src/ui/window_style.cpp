#include "ui/window_style.h"

#include "ui/scaled_bold.h"

#include <QPainter>
#include <QStyleFactory>

namespace kanadex {

// The classic flat style fits the window's fixed small metrics on every desktop.
WindowStyle::WindowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

void WindowStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                               const QPalette& palette, bool enabled, const QString& text,
                               QPalette::ColorRole textRole) const {
    // Disabled text is etched by the style in two passes of its own.
    if (!enabled || text.isEmpty() || !LosesBold(*painter)) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    painter->save();
    if (textRole != QPalette::NoRole) {
        painter->setPen(QPen(palette.brush(textRole), painter->pen().widthF()));
    }
    DrawBoldText(*painter, rect, flags, text);
    painter->restore();
}

}  // namespace kanadex
