// Renders the settings dialog as a first start shows it into a PNG for the README.
#include "options/tform2.h"
#include "settings/rw_ini.h"
#include "support/temp_dir.h"
#include "ui/window_look.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    kanadex::SetUpWindowLook(app);

    // No settings file: the defaults, with the data files beside a program in /opt/kanadex.
    kanadex::test::TempDir dir;
    kanadex::SetSettingsLocation({dir.File("kanadex.INI"), "/opt/kanadex/"});
    kanadex::ReadIni();

    kanadex::TForm2 form;
    form.show();
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
