// Renders the main window and the dialogs with the sample data into the README's pictures.
#include "contacts/vcard_import_dialog.h"
#include "editing/show_modal.h"
#include "main_window/multi_row_tab_strip.h"
#include "main_window/tform1.h"
#include "options/tform2.h"
#include "records/data_file.h"
#include "settings/rw_ini.h"
#include "support/japanese_desktop.h"
#include "support/temp_dir.h"
#include "ui/window_look.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>
#include <filesystem>

namespace kanadex {
namespace {

bool Save(QWidget& window, const QString& file) {
    if (window.grab().save(file)) {
        return true;
    }
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
}

}  // namespace
}  // namespace kanadex

int main(int argc, char** argv) {
    using namespace kanadex;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test::UseJapaneseDesktop();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    SetUpWindowLook(app);

    test::TempDir dir;
    for (const char* sample : {"tel.csv", "train.csv"}) {
        std::filesystem::copy_file(std::filesystem::path(KANADEX_SAMPLE_DIR) / sample,
                                   dir.File(sample));
    }
    SetSettingsLocation({dir.File("kanadex.INI"), dir.path() + "/"});

    TForm1 form;
    // The first kana row, so that the picture shows the column buttons too.
    form.TabControl1->setCurrentIndex(0);
    form.TabControl1Change();
    form.show();
    bool saved = Save(form, folder.filePath("main-window.png"));

    // The syllable い: a record with a memo of three lines, and a guide that names the syllable.
    form.Button2Click();
    bool dialogShown = false;
    SetTForm3Answer([&](TForm3& dialog) {
        dialogShown = true;
        saved = Save(dialog, folder.filePath("edit-dialog.png")) && saved;
        dialog.close();
    });
    form.mnuEditClick();

    TForm2 settings;
    settings.show();
    saved = Save(settings, folder.filePath("settings-dialog.png")) && saved;

    // The test's cards, as phones and address books write them, coming into the sample book.
    LineList lines;
    LoadAllLines(dir.File("tel.csv"), lines);
    VCardImportDialog import(ReadVCardFiles({KANADEX_VCARD_DIR}), ContactsHeaderFrom(lines), lines,
                             IdentityStore(), kDefaultUnknownKey);
    import.show();
    saved = Save(import, folder.filePath("vcard-import-dialog.png")) && saved;
    return saved && dialogShown ? 0 : 1;
}
