#include "app/startup.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

static void LoadResources() { Q_INIT_RESOURCE(kanadex); }

namespace kanadex {

void SetUpApplication(QApplication& app) {
    LoadResources();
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
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kanadex.xpm")));
}

Qt::WindowState FirstWindowState(int showCommand) {
    switch (showCommand) {
        case 2:  // show minimized
        case 6:  // minimize
        case 7:  // show minimized, not active
            return Qt::WindowMinimized;
        case 3:  // show maximized
            return Qt::WindowMaximized;
        default:
            return Qt::WindowNoState;
    }
}

}  // namespace kanadex
