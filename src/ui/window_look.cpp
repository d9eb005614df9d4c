#include "ui/window_look.h"

#include "ui/plain_hints.h"

#include <QFontDatabase>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QStringList>
#include <QTranslator>

namespace kanadex {

namespace {

// The face the data files were made with, then faces with its metrics, since Debian maps its
// name to nothing useful.
const QStringList kFaces = {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                            QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")};

// The first face that is installed, looked up once: handed a face that is missing, every widget
// would search the fallbacks anew, which costs a fifth of start-up. The installed faces are
// listed rather than asked for one by one, since asking resolves each missing name as an alias.
QString InstalledFace() {
    const QStringList installed = QFontDatabase::families();
    for (const QString& face : kFaces) {
        if (installed.contains(face)) {
            return face;
        }
    }
    return kFaces.front();
}

}  // namespace

const QFont& WindowFont() {
    static const QFont font = [] {
        QFont face(InstalledFace());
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
