#include "ui/window_look.h"

#include "ui/keyboard_menu.h"
#include "ui/plain_hints.h"
#include "ui/window_style.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QPalette>
#include <QStyle>
#include <QStringList>
#include <QTranslator>

#include <algorithm>

namespace kanadex {

namespace {

constexpr int kDesignPixelSize = 12;
// The smallest size at which a fallback face's names and captions stay easy to read: where its
// lines at this size are taller than the design's rows, the rows grow instead of the text
// shrinking further.
constexpr int kLegiblePixelSize = 10;
// A face whose lines would need rows larger than twice the design's is drawn smaller instead:
// twice the design is the largest scale the windows are laid out for.
constexpr int kLargestRowHeight = 2 * kDesignPixelSize;
// Below this a fallback face is no longer legible, whatever it measures.
constexpr int kSmallestPixelSize = 6;

// The face the data files were made with, then one with its metrics. They are drawn at the
// design size.
const QStringList kDesignFaces = {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                                  QStringLiteral("IPAPGothic")};
// Japanese Gothic faces that desktops ship, tried before any other face that draws Japanese.
const QStringList kGothicFaces = {
    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Source Han Sans JP"),
    QStringLiteral("IPAexGothic"), QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic")};

// The installed faces are listed under the names of the user's language ("IPA Pゴシック" for
// IPAPGothic under a Japanese locale), so a face is asked for by name, which finds it under
// either. A face that is missing would have every widget search the fallbacks anew, which costs
// a fifth of start-up: the windows are only ever handed a face that is there.
QString FirstInstalled(const QStringList& faces) {
    for (const QString& face : faces) {
        if (QFontDatabase::hasFamily(face)) {
            return face;
        }
    }
    return {};
}

// Asked once: each missing name of the list goes through the font configuration's aliases again,
// about 3 % of start-up's instructions, and both the window font and the check for a Japanese
// face want it.
const QString& DesignFace() {
    static const QString face = FirstInstalled(kDesignFaces);
    return face;
}

// The height of the face's lines, ascent and descent, in bold at this size.
int LineHeight(const QString& face, int pixelSize) {
    QFont font(face);
    font.setBold(true);
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    return metrics.ascent() + metrics.descent();
}

// The largest size at which the face's lines fit rows of this height.
int FittingPixelSize(const QString& face, int rowHeight) {
    for (int size = rowHeight; size > kSmallestPixelSize; --size) {
        if (LineHeight(face, size) <= rowHeight) {
            return size;
        }
    }
    return kSmallestPixelSize;
}

// The windows' font and the height their 12-pixel rows are laid out with.
struct WindowFace {
    QFont font;
    int rowHeight = kDesignPixelSize;
};

WindowFace ChooseWindowFace() {
    QFont font;
    const QString& design = DesignFace();
    if (!design.isEmpty()) {
        font.setFamily(design);
        font.setPixelSize(kDesignPixelSize);
        return {font, kDesignPixelSize};
    }
    QString fallback = FirstInstalled(kGothicFaces);
    if (fallback.isEmpty()) {
        const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
        // Without any, the desktop's own face, which draws at least the Latin texts.
        fallback = japanese.isEmpty() ? font.family() : japanese.front();
    }
    font.setFamily(fallback);
    // Rows tall enough for the face's lines at a legible size, and the largest size they hold.
    const int rowHeight =
        std::clamp(LineHeight(fallback, kLegiblePixelSize), kDesignPixelSize, kLargestRowHeight);
    font.setPixelSize(FittingPixelSize(fallback, rowHeight));
    return {font, rowHeight};
}

const WindowFace& ChosenFace() {
    static const WindowFace face = ChooseWindowFace();
    return face;
}

// A palette keeps the desktop's colour for every role that is not marked as set in it.
QPalette EveryRoleSet(const QPalette& colours) {
    QPalette set;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colourRole = static_cast<QPalette::ColorRole>(role);
            set.setBrush(group, colourRole, colours.brush(group, colourRole));
        }
    }
    return set;
}

}  // namespace

const QFont& WindowFont() { return ChosenFace().font; }

double DesignScale() { return static_cast<double>(ChosenFace().rowHeight) / kDesignPixelSize; }

QFont WindowFontAt(int designPixelSize) {
    QFont font = WindowFont();
    font.setPixelSize(std::max(1, designPixelSize * font.pixelSize() / kDesignPixelSize));
    return font;
}

bool CanDrawJapanese() {
    return !DesignFace().isEmpty() ||
           !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
}

void SetUpWindowLook(QApplication& app) {
    // Only the name: a display name would be appended to every window title.
    QApplication::setApplicationName(QStringLiteral("Kanadex"));
    QApplication::setStyle(new WindowStyle);
    // Its colours too: the controls draw fixed black and navy text, which a desktop theme's
    // dark backgrounds would swallow, so no theme changes any colour, background or text.
    QApplication::setPalette(EveryRoleSet(QApplication::style()->standardPalette()));
    QApplication::setFont(WindowFont());
    app.installEventFilter(new PlainHints(&app));
    app.installEventFilter(new KeyboardMenu(&app));
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
}

}  // namespace kanadex
