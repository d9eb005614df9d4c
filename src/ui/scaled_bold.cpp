#include "ui/scaled_bold.h"

#include <QPainter>
#include <QPen>
#include <QTextCharFormat>
#include <QTextOption>

#include <cmath>

namespace kanadex {

namespace {

// An outline pen makes the text layout draw its glyphs as paths; a transparent one adds no
// stroke to them.
void DrawAsOutlines(QTextCharFormat& format) { format.setTextOutline(QPen(Qt::transparent, 0)); }

// The text as QPainter::drawText shows it: line breaks as line separators (as spaces on a
// single line), and under a mnemonic flag each "&" taken away ("&&" stays one "&"), the
// character after it underlined when mnemonics are shown.
QString ShownText(const QString& text, int flags, int* underlined) {
    QString shown = text;
    shown.replace(u'\n', flags & Qt::TextSingleLine ? QChar(u' ') : QChar::LineSeparator);
    *underlined = -1;
    if (!(flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic))) {
        return shown;
    }
    QString plain;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == u'&' && i + 1 < shown.size()) {
            ++i;
            if (shown[i] != u'&' && *underlined < 0 && !(flags & Qt::TextHideMnemonic)) {
                *underlined = static_cast<int>(plain.size());
            }
        }
        plain += shown[i];
    }
    return plain;
}

}  // namespace

bool LosesBold(const QPainter& painter) {
    // The scale at which the glyphs reach the device, whatever device the painter was
    // redirected to.
    const double scale = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    return painter.font().bold() && std::abs(scale - 1.0) > 1e-6;
}

void DrawBoldText(QPainter& painter, const QRectF& rect, int flags, const QString& text) {
    if (!LosesBold(painter)) {
        painter.drawText(rect, flags, text);
        return;
    }
    int underlined = -1;
    QTextLayout layout(ShownText(text, flags, &underlined), painter.font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    QTextLayout::FormatRange all{0, static_cast<int>(layout.text().size()), {}};
    DrawAsOutlines(all.format);
    QList<QTextLayout::FormatRange> formats{all};
    if (underlined >= 0) {
        QTextLayout::FormatRange mnemonic{underlined, 1, all.format};
        mnemonic.format.setFontUnderline(true);
        formats = {{0, underlined, all.format},
                   mnemonic,
                   {underlined + 1, all.length - underlined - 1, all.format}};
    }
    layout.setFormats(formats);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        line.setPosition({0, height});
        height += line.height();
    }
    layout.endLayout();

    painter.save();
    if (!(flags & Qt::TextDontClip)) {
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    qreal top = rect.top();
    if (flags & Qt::AlignBottom) {
        top = rect.bottom() - height;
    } else if (flags & Qt::AlignVCenter) {
        top = rect.top() + (rect.height() - height) / 2;
    }
    // Each line is placed by its own width, as drawText places it.
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        qreal left = rect.left();
        if (flags & Qt::AlignRight) {
            left = rect.right() - line.horizontalAdvance();
        } else if (flags & Qt::AlignHCenter) {
            left = rect.left() + (rect.width() - line.horizontalAdvance()) / 2;
        }
        line.draw(&painter, {left, top});
    }
    painter.restore();
}

void OverdrawBold(QPainter& painter, const QTextLayout& layout, const QPointF& position,
                  QList<QTextLayout::FormatRange> ranges) {
    for (QTextLayout::FormatRange& range : ranges) {
        DrawAsOutlines(range.format);
    }
    layout.draw(&painter, position, ranges);
}

}  // namespace kanadex
