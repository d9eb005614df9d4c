// Renders the edit dialog as the record menu opens it on the sample address book, for the README.
#include "editing/show_modal.h"
#include "main_window/multi_row_tab_strip.h"
#include "main_window/tform1.h"
#include "settings/rw_ini.h"
#include "support/temp_dir.h"
#include "ui/window_look.h"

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
    std::filesystem::copy_file(std::filesystem::path(KANADEX_SAMPLE_DIR) / "tel.csv",
                               dir.File("tel.csv"));
    kanadex::SetSettingsLocation({dir.File("kanadex.INI"), dir.path() + "/"});

    kanadex::TForm1 form;
    form.show();
    // The syllable い: a record with a memo of three lines, and a guide that names the syllable.
    form.TabControl1->setCurrentIndex(0);
    form.TabControl1Change();
    form.Button2Click();
    bool saved = false;
    kanadex::SetTForm3Answer([&](kanadex::TForm3& dialog) {
        saved = dialog.grab().save(QString::fromLocal8Bit(argv[1]));
        dialog.close();
    });
    form.mnuEditClick();
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
