#pragma once

#include <QProxyStyle>

namespace kanadex {

// The classic flat style, whose labels and buttons keep their bold face on a scaled display.
class WindowStyle : public QProxyStyle {
public:
    WindowStyle();
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;
};

}  // namespace kanadex
