// Contacts in and out of the data set in use, as vCards.
#include "main_window/tform1.h"

#include "contacts/vcard_import_dialog.h"
#include "contacts_core/vcard_export.h"
#include "contacts_core/vcard_import.h"
#include "main_window/data_file_watcher.h"
#include "main_window/page_state.h"
#include "options/file_chooser.h"
#include "platform/free_memory.h"
#include "readings/name_readings.h"
#include "records/data_file.h"
#include "settings/rw_ini.h"

#include <QDir>
#include <QFile>

#include <optional>
#include <utility>

namespace kanadex {

namespace {

std::optional<std::string> ChooseVCardFile(QWidget* parent) {
    const std::optional<QString> chosen = ChooseFile(parent, ChooserStart{QStringLiteral("*.vcf"), QDir::homePath()});
    if (!chosen) {
        return std::nullopt;
    }
    return QFile::encodeName(*chosen).toStdString();
}

}  // namespace

// The whole import is one save and one step to take back; the page stays and shows what came
// in under its key.
void TForm1::ImportVCardsClick() {
    // Declared first, so that it runs after the cards and the file's lines are gone.
    const GiveFreedMemoryBack giveBack;
    const std::optional<std::string> chosen = ChooseVCardFile(this);
    if (!chosen) {
        return;
    }
    std::vector<VCard> cards = ReadVCardFiles({*chosen});
    const std::string file = DataFileNativePath(CurrentFile);
    LineList lines;
    LoadAllLines(file, lines);
    ContactsHeader header = ContactsHeaderFrom(lines);
    VCardImportDialog dialog(std::move(cards), std::move(header), std::move(lines), this);
    dialog.move(x() + 20, y());
    if (ShowVCardImportModal(dialog) != QDialog::Accepted) {
        return;
    }
    AddedLines added = ImportIntoFile(file, dialog.Plan());
    if (added.lines.empty()) {
        return;
    }
    DataWatcher->Accept(added.written);
    History.Record(std::move(added.step));
    UpdateUndoItems();
    FillNameList();
    ShowDetail();
}

void TForm1::ExportVCardsClick() {
    if (const std::optional<std::string> chosen = ChooseVCardFile(this)) {
        ExportVCards(DataFileNativePath(CurrentFile), *chosen, &ProgramReadings());
        ProgramReadings().Rest();
    }
}

}  // namespace kanadex
