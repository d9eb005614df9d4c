#include "ui/scaled_bold.h"

#include "ui/window_look.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace kanadex {
namespace {

const struct {
    int flags;
    const char16_t* text;
} kTexts[] = {
    {Qt::AlignLeft | Qt::AlignVCenter, u"Tel"},
    {Qt::AlignHCenter | Qt::AlignTop, u"携帯"},
    {Qt::AlignRight | Qt::AlignBottom, u"取引先 03-1234"},
    {Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, u"&Copy"},
    {Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, u"山田\n太郎"},
};

// Black text in the window's face on white, at the scale of a screen.
QImage Draw(qreal scale, bool bold, int flags, const QString& text, bool throughDrawBoldText) {
    QImage image((QSizeF(120, 24) * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = WindowFont();
    font.setBold(bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF rect(4, 2, 112, 20);
    if (throughDrawBoldText) {
        DrawBoldText(painter, rect, flags, text);
    } else {
        painter.drawText(rect, flags, text);
    }
    return image;
}

double Ink(const QImage& image) {
    double ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ink += (255 - qGray(image.pixel(x, y))) / 255.0;
        }
    }
    return ink;
}

// The smallest rectangle of device pixels that holds every inked pixel.
QRect InkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 192) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// At scale 1 the window looks as it always has: the text is drawn by drawText itself.
TEST(ScaledBold, AtScaleOneBoldTextIsWhatDrawTextDraws) {
    for (const auto& t : kTexts) {
        const QString text = QString::fromUtf16(t.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(Draw(1, true, t.flags, text, true), Draw(1, true, t.flags, text, false));
    }
}

// On a scaled screen bold text is as much heavier than regular as at scale 1 (drawn by
// drawText it keeps only the weight of a 12-pixel glyph: two thirds of it at scale 2), and it
// stands where drawText puts it.
TEST(ScaledBold, BoldKeepsItsWeightAndPlaceAtEveryScale) {
    for (const auto& t : kTexts) {
        const QString text = QString::fromUtf16(t.text);
        const double atOne =
            Ink(Draw(1, true, t.flags, text, true)) / Ink(Draw(1, false, t.flags, text, false));
        for (const qreal scale : {1.25, 1.5, 2.0, 3.0}) {
            SCOPED_TRACE(text.toStdString() + " at " + std::to_string(scale));
            const QImage bold = Draw(scale, true, t.flags, text, true);
            const double weight = Ink(bold) / Ink(Draw(scale, false, t.flags, text, false));
            EXPECT_NEAR(weight / atOne, 1.0, 0.05);
            const QRect drawn = InkBox(bold);
            const QRect expected = InkBox(Draw(scale, true, t.flags, text, false));
            const int slack = static_cast<int>(std::ceil(scale));
            EXPECT_LE(std::abs(drawn.left() - expected.left()), slack);
            EXPECT_LE(std::abs(drawn.right() - expected.right()), slack);
            EXPECT_LE(std::abs(drawn.top() - expected.top()), slack);
            EXPECT_LE(std::abs(drawn.bottom() - expected.bottom()), slack);
        }
    }
}

}  // namespace
}  // namespace kanadex
