#pragma once

#include "contacts_core/sync_state.h"
#include "main_window/byte_widgets.h"
#include "main_window/data_file_watcher.h"
#include "main_window/name_list.h"
#include "main_window/page_header.h"
#include "records/data_file.h"
#include "records/edit_history.h"

#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kanadex {

class MultiRowTabStrip;
class SyncProgress;
class SyncThread;

// The edit dialog's mode, set by the record commands: 1 add, 2 edit, 3 delete; 0 before the first.
extern std::int32_t EditMode;

// The main window: tabs and column buttons, the name list, the detail view and two menus.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Builds the window and runs FormCreate; an error there is shown and the window still opens.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void FormCreate();
    void FormClose();

    void InitPage();
    void LoadHeader();
    void TabControl1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void FillNameList();
    void ShowDetail();
    void ListBox1Click();
    void Button6Click();
    void smnu0Click();
    void smnu1Click();
    void smnu2Click();
    void smnu3Click();
    void mnuAddClick();
    void mnuEditClick();
    void mnuDeleteClick();
    void pmnu0Click();
    void pmnu2Click();
    void SearchClick();
    void ImportVCardsClick();
    void ExportVCardsClick();
    // Syncs the data set in use with the address book it is linked to, on a thread of its own.
    void SyncClick();
    // The import dialog for these vCard files (as a file opened with the program starts it).
    void ImportVCardFiles(const std::vector<std::string>& paths);
    void mnuUndoClick();
    void mnuRedoClick();

    // Another program changed the data file: the header and the names are read again, keeping
    // the tab, the column and the selected position; once any dialog open now has closed.
    void DataFileChanged();

    // What the window calls the page of a tab that lists key: a kana key by its syllable, a group
    // or custom key by its tab's caption, or the key itself when the tab has none.
    QString PageCaption(int tab, const std::string& key) const;

    void MemoFromField(std::string_view memoField);
    std::string MemoToField() const;

    // The session is ending: the settings are written as at a close, but a refused write
    // neither shows nor stops anything, since the session ends whatever the window does.
    void SessionEnding();

    MultiRowTabStrip* TabControl1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    NameList* ListBox1 = nullptr;
    BytesLabel* Label1 = nullptr;
    BytesLineEdit* Edit1 = nullptr;
    QPushButton* Button6 = nullptr;
    BytesLabel* Label2 = nullptr;
    BytesLineEdit* Edit2 = nullptr;
    BytesLabel* Label3 = nullptr;
    BytesLineEdit* Edit3 = nullptr;
    BytesLabel* Label4 = nullptr;
    BytesLineEdit* Edit4 = nullptr;
    BytesLabel* Label5 = nullptr;
    MemoView* Memo1 = nullptr;
    LineList ListBox2;  // the working list of record lines, never shown

    QMenu* PopupMenu1 = nullptr;
    QMenu* pmnu1 = nullptr;
    QAction* smnu0 = nullptr;
    QAction* smnu1 = nullptr;
    QAction* smnu2 = nullptr;
    QAction* smnu3 = nullptr;
    QAction* pmnu0 = nullptr;
    QAction* pmnu2 = nullptr;
    QAction* mnuSearch = nullptr;
    QAction* mnuImportVCards = nullptr;
    QAction* mnuExportVCards = nullptr;
    QAction* mnuSync = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* mnuAdd = nullptr;
    QAction* mnuEdit = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;

    DataFileWatcher* DataWatcher = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct ReadPage {
        std::string key;
        LineList lines;
    };

    // The header and first page of the data set the settings name, as read on a thread of
    // their own while the controls are made: a file of 100,000 records takes about as long to
    // read as the controls take to make.
    struct FirstRead {
        std::string file;  // in the file system's encoding
        LineList headerLines;
        ReadPage page;
        FileStamp stamp;
    };

    void ReadHeader(ReadPage* page);
    void StartFirstRead();
    // The first read's lines, if they are of this page of the data file as it is now.
    bool TakeFirstRead(ReadPage& page, LineList& headerLines);
    void BuildControls();
    void BuildMenus();
    void WireEvents();
    void SetTabCaption(int index, std::string_view caption);
    void PlaceAt(int left, int top);
    void ColumnClick(int column);
    void ChooseDataSet(int number);
    std::array<QPushButton*, 5> ColumnButtons() const;
    std::array<BytesLabel*, 5> Labels() const;
    std::array<BytesLineEdit*, 4> Edits() const;

    // The page is one value: the lines of CurrentKey replace ListBox2 whole, and the names, the
    // selection and the detail view follow them, so that all of them describe the same lines
    // of the file. A page that could not be read is empty.
    void ShowPage(LineList lines);
    void ShowEmptyPage();
    void ShowHeader(PageHeader header);
    void ShowColumnButtons();
    // As if the user had clicked the row: selected, shown, and its name as the list's hint.
    void SelectRow(std::size_t row);
    // Selects the first row whose line is line; false when the page lists no such line.
    bool SelectLine(std::string_view line);
    // Shows the page that lists key, as if the user had clicked its tab and column button;
    // false when no page lists it.
    bool ShowPageOf(const std::string& key);
    void ShowRecordGone();

    void FollowDataFile();
    void OfferLeftoverCopy();
    void OfferConversion();
    void ReloadPage();
    // Makes one change of the data file, on every line of it as it is at that moment, and keeps
    // it for undo. change gives the step it made, or nothing when it found nothing to change;
    // then nothing is written and the result is false.
    bool SaveChange(const std::function<std::optional<EditStep>(LineList&)>& change);
    void UndoOrRedo(bool undo);
    void UpdateUndoItems();

    // The link of the data file in use, its menu entry and its timer.
    void FollowSyncLink();
    // Calls the password store, which waits for the keyring in a loop of this thread; meanwhile
    // no other sync starts.
    template <typename Call>
    auto AtKeyring(Call call);
    bool CloseWaited();
    // byUser: from the menu, where the result is told; else from the timer, which tells only a
    // fault.
    void StartSync(bool byUser, std::string password);
    void SyncEnded();
    void IntervalSync();
    bool Syncing() const;
    // While a sync runs, whatever changes the data file, opens a dialog or loads another data
    // set waits for it; browsing goes on.
    void UpdateSyncItems();

    EditHistory History;                // of the data file in use
    std::optional<SyncLink> syncLink_;  // of the data file in use
    SyncThread* syncThread_ = nullptr;
    // Made for a sync from the menu, while it runs.
    std::unique_ptr<SyncProgress> syncProgress_;
    QTimer* syncTimer_ = nullptr;
    bool syncByUser_ = false;
    // The keyring is being asked, in a loop of this thread, for a sync about to start.
    bool findingPassword_ = false;
    // The sync's own save is no change from outside; one made meanwhile is seen once it ends.
    std::optional<DataFileWatcher::Hold> syncHold_;
    // The window was closed while a sync ran: it closes once the sync has ended.
    bool closeAfterSync_ = false;
    QString vcardFolder_;  // where vCards were last read or written
    std::string historyFile_;
    bool reloadWaiting_ = false;
    // The header of the data file in use was read since InitPage; until then a reload sets the
    // page up as at start.
    bool pageSetUp_ = false;
    // The first page's lines, read in one pass with the header while a data set is set up and
    // taken by FillNameList.
    std::optional<ReadPage> firstPage_;
    std::future<FirstRead> firstRead_;
    // Every line of the file while a change (a record command, undo or redo) is made. Each
    // change reads the file anew; the memory is kept, since a large file's lines faulted in afresh
    // cost more than the read.
    LineList allLines_;
    // The file's stamp right after a change wrote allLines_, while it was still the file written.
    // The page shown next after the change is taken from allLines_ if the file has the stamp
    // still, instead of reading the whole file once more; otherwise, or once the page is shown,
    // a missing file's stamp.
    FileStamp savedStamp_;
    // Where the lines of the page's key lie in allLines_, noted while the change read them.
    KeyedLines savedPage_;
};

}  // namespace kanadex
