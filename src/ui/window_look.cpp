#include "ui/window_look.h"

#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

namespace kanadex {

QFont WindowFont() {
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    return font;
}

void SetUpWindowLook(QApplication& app) {
    // Only the name: a display name would be appended to every window title.
    QApplication::setApplicationName(QStringLiteral("Kanadex"));
    // The classic flat style fits the window's fixed small metrics on every desktop.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    // Debian maps the window font's name to nothing useful; these faces have its metrics.
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
}

}  // namespace kanadex
