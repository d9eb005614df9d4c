// Contacts in and out of the data set in use, as vCards.
#include "main_window/tform1.h"

#include "contacts/vcard_import_dialog.h"
#include "contacts_core/identity_store.h"
#include "contacts_core/vcard_export.h"
#include "contacts_core/vcard_import.h"
#include "main_window/data_file_watcher.h"
#include "main_window/page_state.h"
#include "options/file_chooser.h"
#include "platform/free_memory.h"
#include "readings/name_readings.h"
#include "records/data_file.h"
#include "settings/rw_ini.h"
#include "ui/background_work.h"
#include "ui/cp932_text.h"
#include "ui/question_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <optional>
#include <utility>

namespace kanadex {

namespace {

std::string NativeName(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

void TForm1::ImportVCardsClick() {
    const std::optional<QString> chosen = ChooseFile(
        this, ChooserStart{QStringLiteral("*.vcf"),
                           vcardFolder_.isEmpty() ? QDir::homePath() : vcardFolder_});
    if (!chosen) {
        return;
    }
    vcardFolder_ = QFileInfo(*chosen).absolutePath();
    ImportVCardFiles({NativeName(*chosen)});
}

// The whole import is one save and one step to take back; the page stays and shows what came
// in under its key. Reading the files, building the preview and saving run behind a progress
// dialog, on a thread of their own, with copies of what they need; what they make comes back here.
void TForm1::ImportVCardFiles(const std::vector<std::string>& paths) {
    // Declared first, so that it runs after the cards and the file's lines are gone, unless the
    // save handed them back already.
    GiveFreedMemoryBack giveBack;
    // The import's own save is no change from outside. One made meanwhile is in the save, which
    // reads the file anew, or is seen once the import is over.
    const DataFileWatcher::Hold hold(*DataWatcher);
    const std::string file = DataFileNativePath(CurrentFile);
    struct Read {
        std::vector<VCard> cards;
        LineList lines;
        IdentityStore identities;
        ContactsHeader header;
    };
    Read read = RunInBackground(this, QStringLiteral("vCard を読み込んでいます…"),
                                [&paths, &file](WorkProgress& progress) {
                                    Read read;
                                    read.cards = ReadVCardFiles(paths, &progress);
                                    LoadAllLines(file, read.lines);
                                    read.identities = IdentityStore::Load(file);
                                    read.header = ContactsHeaderFrom(read.lines);
                                    return read;
                                });
    std::string& unknownKey = VCardNoReadingTabs[DataSetInUse()];
    VCardImportDialog dialog(std::move(read.cards), std::move(read.header), std::move(read.lines),
                             read.identities, unknownKey, this);
    dialog.move(x() + 20, y());
    if (ShowVCardImportModal(dialog) != QDialog::Accepted) {
        return;
    }
    unknownKey = dialog.UnknownKey();
    const std::vector<std::pair<std::string, std::string>> typed = dialog.TypedReadings();
    // The identities are saved, and the plan, the cards and the lines dropped and their memory
    // handed back, with the data file's save: at tens of thousands of cards each takes a good
    // part of a second.
    struct Saved {
        AddedLines added;
        std::exception_ptr identitiesFault;
    };
    Saved saved = RunInBackground(
        this, QStringLiteral("データファイルに保存しています…"),
        [&file, held = dialog.Release(), identities = std::move(read.identities)](
            WorkProgress& progress) mutable {
            Saved saved;
            saved.added = ImportIntoFile(file, held.plan, identities, &progress);
            // The file holds the import now: a state file that cannot be written loses only
            // identities, and the import stays one step to take back.
            if (!saved.added.lines.empty() || saved.added.updated > 0) {
                try {
                    identities.Save();
                } catch (...) {
                    saved.identitiesFault = std::current_exception();
                }
            }
            {
                const VCardImportDialog::Held dropped = std::move(held);
                const IdentityStore droppedIdentities = std::move(identities);
            }
            ReturnFreedMemory();
            return saved;
        });
    giveBack.Given();
    AddedLines& added = saved.added;
    if (added.lines.empty() && added.updated == 0) {
        return;
    }
    DataWatcher->Accept(added.written);
    History.Record(std::move(added.step));
    UpdateUndoItems();
    FillNameList();
    ShowDetail();
    // A reading typed in the preview is the user's reading of that name from now on.
    for (const auto& [name, reading] : typed) {
        ProgramReadings().SetTyped(name, reading);
    }
    if (saved.identitiesFault) {
        std::rethrow_exception(saved.identitiesFault);
    }
}

// Never over a file the program keeps, and over another file only when the user says so.
void TForm1::ExportVCardsClick() {
    const QString folder = vcardFolder_.isEmpty() ? QDir::homePath() : vcardFolder_;
    const QString name = ShownText(DataNames[DataSetInUse()]);
    ChooserStart start{QStringLiteral("*.vcf"), folder};
    start.save = true;
    start.saveName = (name.isEmpty() ? QStringLiteral("contacts") : name) + QStringLiteral(".vcf");
    std::optional<QString> chosen = ChooseFile(this, start);
    if (!chosen) {
        return;
    }
    if (QFileInfo(*chosen).suffix().isEmpty()) {
        *chosen += QStringLiteral(".vcf");
    }
    vcardFolder_ = QFileInfo(*chosen).absolutePath();
    const std::string out = NativeName(*chosen);
    const std::string file = DataFileNativePath(CurrentFile);
    RefuseProgramFiles(out, file);
    if (QFileInfo::exists(*chosen) &&
        !AskYesNo(QStringLiteral("%1 はすでにあります。置き換えますか?").arg(*chosen))) {
        return;
    }
    const std::size_t records = ExportVCards(file, out, &ProgramReadings());
    // The dictionary's pages, brought in to read every name, go back until the next guess.
    ProgramReadings().Rest();
    ShowNotice(QStringLiteral("%1 件を書き出しました").arg(records));
}

}  // namespace kanadex
