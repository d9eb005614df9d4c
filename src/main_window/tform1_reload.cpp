// Following the data file when another program changes it.
#include "main_window/tform1.h"

#include "main_window/data_file_watcher.h"
#include "main_window/multi_row_tab_strip.h"
#include "main_window/page_state.h"
#include "platform/backup_copy.h"
#include "platform/file_stamp.h"
#include "records/utf8_data_file.h"
#include "settings/rw_ini.h"
#include "ui/cp932_text.h"
#include "ui/error_box.h"
#include "ui/question_box.h"

#include <QApplication>
#include <QDialog>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kanadex {

// The undo history belongs to one file: a data set on another file starts without one. The
// link with an address book, and so the sync's menu entry and timer, are the file's too.
void TForm1::FollowDataFile() {
    if (CurrentFile != historyFile_) {
        History.Clear();
        historyFile_ = CurrentFile;
        UpdateUndoItems();
    }
    FollowSyncLink();
    OfferLeftoverCopy();
    OfferConversion();
    DataWatcher->Watch(DataFileNativePath(CurrentFile));
}

// A save that wrote the file in place and was cut short (the program killed, the machine off)
// leaves the file's old content in the cache folder. Copies that the file no longer needs go
// quietly; for a file that holds neither content whole, the latest copy is offered back before
// anything reads or writes the file.
void TForm1::OfferLeftoverCopy() {
    const std::string file = DataFileNativePath(CurrentFile);
    RemoveNeedlessCopies(file);
    const std::vector<LeftoverCopy> copies = LeftoverCopies(file);
    // The program never makes a data file that is not there.
    if (copies.empty() || !StampOf(file).exists) {
        return;
    }
    const QString copy = QString::fromLocal8Bit(copies.back().path);
    const bool restore = AskYesNo(
        QStringLiteral(
            "データファイル %1 は保存の途中で止まったため、壊れている可能性があります。\n"
            "保存する前の内容の控えが %2 にあります。\n\n"
            "控えの内容に戻しますか? 「いいえ」を選ぶと、ファイルも控えもそのまま残ります。")
            .arg(ShownText(CurrentFile), copy));
    if (restore) {
        RestoreFromCopy(file, copies.back().path);
    }
}

// A data file saved as UTF-8 is read as it is, garbled, and never written; converting it is
// offered each time its data set loads.
void TForm1::OfferConversion() {
    const std::string file = DataFileNativePath(CurrentFile);
    const Utf8Form form = Utf8FormOfFile(file);
    if (form == Utf8Form::kNone) {
        return;
    }
    const bool convert =
        AskYesNo(QString::fromStdString(Utf8FileMessage(file, form)) +
                 QStringLiteral("。\n\nShift-JIS (改行は CR LF) に変換しますか? "
                                "元のファイルは同じフォルダに「%1.utf8」として残します。")
                     .arg(QString::fromStdString(std::filesystem::path(file).filename().string())));
    if (!convert) {
        return;
    }
    const Utf8Conversion done = ConvertToShiftJis(file);
    if (!done.converted) {
        QString characters;
        for (const char32_t c : done.unmappable) {
            const QString character = QString::fromUcs4(&c, 1);
            if (!characters.contains(character)) {
                characters += character;
            }
        }
        ShowErrorBox(QStringLiteral(
                         "次の文字は Shift-JIS で書けないため、変換しませんでした: %1\n"
                         "エディタでほかの文字に直してから、もう一度データセットを選んでください。")
                         .arg(characters));
    }
}

// A dialog works on what the page showed when it opened, so the page changes only once the
// dialog has closed and the command it served has run.
void TForm1::DataFileChanged() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        ReloadPage();
        return;
    }
    if (reloadWaiting_) {
        return;
    }
    reloadWaiting_ = true;
    const auto retry = [this] {
        reloadWaiting_ = false;
        Guarded([this] { DataFileChanged(); });
    };
    const auto once = Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        connect(dialog, &QDialog::finished, this, retry, once);
    } else {
        connect(modal, &QObject::destroyed, this, retry, once);
    }
}

// The steps of the undo history may no longer fit the file, so it goes. A page that could not
// be read is set up as at start once the file can be read again.
void TForm1::ReloadPage() {
    History.Clear();
    UpdateUndoItems();
    if (!pageSetUp_) {
        InitPage();
        return;
    }
    const bool wasCustom = CustomTabs;
    LoadHeader();
    if (CustomTabs != wasCustom) {
        InitPage();
        return;
    }
    // The selection stays with the record, found by its bytes, wherever another program moved
    // it; a record that is gone leaves the selection at its row.
    const std::optional<std::string> selected =
        static_cast<std::size_t>(SelIndex) < ListBox2.size()
            ? std::optional<std::string>(ListBox2[SelIndex])
            : std::nullopt;
    FillNameList();
    if (selected) {
        SelectLine(*selected);
    }
    TabControl1->repaint();
    if (SelIndex < ListBox1->count()) {
        ListBox1->setToolTip(ListBox1->text(SelIndex));
    }
}

}  // namespace kanadex
