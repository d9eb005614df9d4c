#include "data_window.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kanadex {
namespace {

const std::string kFile = test::FileOf({"0,x,Mail,Tel,FAX,携帯,Memo", "0,取引先",
                                        "あ,相田商店,aida@example.jp,03-1234-5678,03-8765-4321,"
                                        "090-1111-2222,毎週月曜に納品"});

// The window as a screen of the given scale shows it.
QImage Shot(QWidget& window, qreal scale) {
    QImage shot((QSizeF(window.size()) * scale).toSize(), QImage::Format_RGB32);
    shot.setDevicePixelRatio(scale);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    window.render(&painter);
    return shot;
}

// How much of an area the ink covers: each pixel's distance in grey from the area's commonest
// colour, its background, over the whole area. Drawn at twice the size, the same strokes twice
// as thick give the same proportion.
double InkProportion(const QImage& shot, const QRectF& logical) {
    const qreal scale = shot.devicePixelRatio();
    const QRect area = QRectF(logical.topLeft() * scale, logical.size() * scale).toRect();
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[shot.pixel(x, y)];
        }
    }
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    double ink = 0;
    for (const auto& [colour, count] : counts) {
        ink += std::abs(qGray(colour) - qGray(background)) / 255.0 * count;
    }
    return ink / (area.width() * area.height());
}

class ScaledBoldTest : public test::DataWindowTest {};

// On a scaled screen every control that draws bold text keeps the weight it has at scale 1:
// the face has no bold style, and the bold that FreeType makes for it would otherwise stay the
// share of a 12-pixel glyph.
TEST_F(ScaledBoldTest, BoldControlsKeepTheirWeightOnScaledScreens) {
    const auto form = Open(kFile);
    ClickTab(*form, 0);
    ASSERT_EQ(form->ListBox1->count(), 1);
    form->ListBox1->setCurrentRow(0);
    form->ListBox1Click();
    // Where each control's text lies, inside its frame, in the window's coordinates.
    const auto inside = [&form](QWidget* control, const QRect& area) {
        return QRectF(area.translated(control->mapTo(form.get(), QPoint(0, 0))));
    };
    const std::vector<std::pair<const char*, QRectF>> texts = {
        {"tab", inside(form->TabControl1, form->TabControl1->tabRect(1).adjusted(3, 3, -3, -3))},
        {"column button", inside(form->Button1, form->Button1->rect().adjusted(3, 3, -3, -3))},
        {"Copy", inside(form->Button6, form->Button6->rect().adjusted(3, 3, -3, -3))},
        {"label", inside(form->Label2, form->Label2->rect())},
        {"name", inside(form->ListBox1->viewport(), form->ListBox1->rowRect(0))},
        {"detail field", inside(form->Edit2, form->Edit2->rect().adjusted(3, 3, -3, -3))},
        {"memo", inside(form->Memo1, form->Memo1->rect().adjusted(3, 3, -3, -40))}};
    const QImage one = Shot(*form, 1);
    for (const qreal scale : {1.5, 2.0}) {
        const QImage scaled = Shot(*form, scale);
        for (const auto& [name, area] : texts) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(scale));
            const double atOne = InkProportion(one, area);
            ASSERT_GT(atOne, 0.0);
            // Before, they kept a fifth less (an eighth at 1.5); the fields and the memo, drawn
            // over by their own text, come out a little heavier.
            const double kept = InkProportion(scaled, area) / atOne;
            EXPECT_GE(kept, 0.97);
            EXPECT_LE(kept, 1.25);
        }
    }
}

}  // namespace
}  // namespace kanadex
