// Renders the main window with the sample data into a PNG for the README.
#include "ui/window_look.h"
#include "main_window/multi_row_tab_strip.h"
#include "main_window/tform1.h"
#include "settings/rw_ini.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    kanadex::SetUpWindowLook(app);

    kanadex::test::TempDir dir;
    for (const char* sample : {"tel.csv", "train.csv"}) {
        std::filesystem::copy_file(std::filesystem::path(KANADEX_SAMPLE_DIR) / sample,
                                   dir.File(sample));
    }
    kanadex::SetSettingsLocation({dir.File("kanadex.INI"), dir.path() + "/"});

    kanadex::TForm1 form;
    // The first kana row, so that the picture shows the column buttons too.
    form.TabControl1->setCurrentIndex(0);
    form.TabControl1Change();
    form.show();
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
