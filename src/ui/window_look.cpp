#include "ui/window_look.h"

#include "ui/plain_hints.h"

#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

namespace kanadex {

const QFont& WindowFont() {
    static const QFont font = [] {
        // The face the data files were made with, then faces with its metrics, since Debian
        // maps its name to nothing useful.
        QFont face;
        face.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                          QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
        face.setPixelSize(12);
        return face;
    }();
    return font;
}

void SetUpWindowLook(QApplication& app) {
    // Only the name: a display name would be appended to every window title.
    QApplication::setApplicationName(QStringLiteral("Kanadex"));
    // The classic flat style fits the window's fixed small metrics on every desktop.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    QApplication::setFont(WindowFont());
    app.installEventFilter(new PlainHints(&app));
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
}

}  // namespace kanadex
