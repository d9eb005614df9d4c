// Following the data file when another program changes it.
#include "main_window/tform1.h"

#include "main_window/data_file_watcher.h"
#include "main_window/multi_row_tab_strip.h"
#include "main_window/page_state.h"
#include "settings/rw_ini.h"
#include "ui/error_box.h"

#include <QApplication>
#include <QDialog>

namespace kanadex {

// The undo history belongs to one file: a data set on another file starts without one.
void TForm1::FollowDataFile() {
    if (CurrentFile != historyFile_) {
        History.Clear();
        historyFile_ = CurrentFile;
        UpdateUndoItems();
    }
    DataWatcher->Watch(DataFileNativePath(CurrentFile));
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
    FillNameList();
    TabControl1->repaint();
    if (SelIndex < ListBox1->count()) {
        ListBox1->setToolTip(ListBox1->text(SelIndex));
    }
}

}  // namespace kanadex
