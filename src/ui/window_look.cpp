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

// The largest size at which the face's lines, ascent and descent, fit the 12-pixel rows and
// labels that the windows are laid out with.
int FittingPixelSize(const QString& face) {
    QFont font(face);
    font.setBold(true);
    for (int size = kDesignPixelSize; size > kSmallestPixelSize; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        if (metrics.ascent() + metrics.descent() <= kDesignPixelSize) {
            return size;
        }
    }
    return kSmallestPixelSize;
}

QFont ChooseWindowFont() {
    QFont font;
    const QString& design = DesignFace();
    if (!design.isEmpty()) {
        font.setFamily(design);
        font.setPixelSize(kDesignPixelSize);
        return font;
    }
    QString fallback = FirstInstalled(kGothicFaces);
    if (fallback.isEmpty()) {
        const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
        // Without any, the desktop's own face, which draws at least the Latin texts.
        fallback = japanese.isEmpty() ? font.family() : japanese.front();
    }
    font.setFamily(fallback);
    font.setPixelSize(FittingPixelSize(fallback));
    return font;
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

const QFont& WindowFont() {
    static const QFont font = ChooseWindowFont();
    return font;
}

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
