#include "main_window/tform1.h"

#include "ui/error_box.h"
#include "ui/cp932_text.h"
#include "main_window/data_file_watcher.h"
#include "main_window/key_table.h"
#include "main_window/multi_row_tab_strip.h"
#include "main_window/page_header.h"
#include "main_window/page_state.h"
#include "main_window/sync_progress.h"
#include "main_window/sync_thread.h"
#include "platform/file_stamp.h"
#include "platform/free_memory.h"
#include "records/record_line.h"
#include "settings/rw_ini.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <exception>
#include <future>
#include <utility>

namespace kanadex {

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    StartFirstRead();
    BuildControls();
    BuildMenus();
    DataWatcher = new DataFileWatcher(this);
    syncThread_ = new SyncThread(this);
    syncTimer_ = new QTimer(this);
    syncTimer_->setObjectName(QStringLiteral("syncTimer"));
    WireEvents();
    Guarded([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::WireEvents() {
    connect(TabControl1, &MultiRowTabStrip::currentChanged, this,
            [this] { Guarded([this] { TabControl1Change(); }); });
    const std::array<void (TForm1::*)(), 5> columnClicks = {
        &TForm1::Button1Click, &TForm1::Button2Click, &TForm1::Button3Click, &TForm1::Button4Click,
        &TForm1::Button5Click};
    for (int k = 0; k < 5; ++k) {
        connect(ColumnButtons()[k], &QPushButton::clicked, this,
                [this, click = columnClicks[k]] { Guarded([this, click] { (this->*click)(); }); });
    }
    connect(ListBox1, &NameList::chosen, this, [this] { Guarded([this] { ListBox1Click(); }); });
    connect(Button6, &QPushButton::clicked, this, [this] { Guarded([this] { Button6Click(); }); });
    const std::array<std::pair<QAction*, void (TForm1::*)()>, 15> menuEntries = {{
        {pmnu0, &TForm1::pmnu0Click},
        {pmnu2, &TForm1::pmnu2Click},
        {mnuSearch, &TForm1::SearchClick},
        {mnuImportVCards, &TForm1::ImportVCardsClick},
        {mnuExportVCards, &TForm1::ExportVCardsClick},
        {mnuSync, &TForm1::SyncClick},
        {smnu0, &TForm1::smnu0Click},
        {smnu1, &TForm1::smnu1Click},
        {smnu2, &TForm1::smnu2Click},
        {smnu3, &TForm1::smnu3Click},
        {mnuAdd, &TForm1::mnuAddClick},
        {mnuEdit, &TForm1::mnuEditClick},
        {mnuDelete, &TForm1::mnuDeleteClick},
        {mnuUndo, &TForm1::mnuUndoClick},
        {mnuRedo, &TForm1::mnuRedoClick},
    }};
    for (const auto& [entry, click] : menuEntries) {
        connect(entry, &QAction::triggered, this,
                [this, click = click] { Guarded([this, click] { (this->*click)(); }); });
    }
    connect(DataWatcher, &DataFileWatcher::changed, this,
            [this] { Guarded([this] { DataFileChanged(); }); });
    connect(syncThread_, &SyncThread::finished, this, [this] { Guarded([this] { SyncEnded(); }); });
    connect(syncTimer_, &QTimer::timeout, this, [this] { Guarded([this] { IntervalSync(); }); });
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { SessionEnding(); });
}

void TForm1::FormCreate() {
    ReadIni();
    PlaceAt(WinLeft, WinTop);
    const std::array<QAction*, 4> entries = {smnu0, smnu1, smnu2, smnu3};
    for (int n = 0; n < 4; ++n) {
        entries[n]->setText(ShownText(DataNames[n]));
    }
    InitPage();
}

void TForm1::FormClose() {
    WinLeft = x();
    WinTop = y();
    WriteIni();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (Syncing()) {
        closeAfterSync_ = true;
        event->ignore();
        return;
    }
    // A close whose settings cannot be written does not happen: the window stays open.
    if (Guarded([this] { FormClose(); })) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::SessionEnding() {
    try {
        FormClose();
    } catch (const std::exception&) {
        // Nobody is left to read the box, and holding the session up would not save anything.
    }
}

// The saved position stands as it is unless no screen shows any of the title bar, as after the
// monitor it stood on was unplugged: the window could then never be reached.
void TForm1::PlaceAt(int left, int top) {
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const QRect titleBarArea(left, top, frameGeometry().width(), std::max(titleBar, 1));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(titleBarArea)) {
            move(left, top);
            return;
        }
    }
    move(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
}

void TForm1::InitPage() {
    const int dataSet = DataSetInUse();
    CurrentFile = DataFiles[dataSet];
    FollowDataFile();
    setWindowTitle(QStringLiteral("Kanadex(") + ShownText(DataNames[dataSet]) + u')');
    CustomTabs = false;
    TabNo = kFirstGroupTab;
    ColNo = 0;
    SelIndex = 0;
    // The group tab and its buttons show already, so nothing of the window's design or of the
    // data set before stays on show when the file cannot be read.
    TabControl1->setCurrentIndex(kFirstGroupTab);
    ShowColumnButtons();
    // The header and the first group's page, which the window shows next, in one pass over the
    // file. The page's key is that of kana mode; should the header switch to custom tabs and
    // the tab list another key, the page is read on its own.
    ReadPage firstPage{*KeyFor(kFirstGroupTab, 0, false), {}};
    ReadHeader(&firstPage);
    firstPage_ = std::move(firstPage);
    // Never kept beyond this page: any later read is of the file as it is then.
    const struct Forget {
        std::optional<ReadPage>& page;
        ~Forget() { page.reset(); }
    } forget{firstPage_};
    TabControl1Change();
    TabControl1->repaint();
    // An empty first page leaves the hint of the name shown before.
    if (SelIndex < ListBox1->count()) {
        ListBox1->setToolTip(ListBox1->text(SelIndex));
    }
}

void TForm1::StartFirstRead() {
    FirstRead read;
    read.page.key = *KeyFor(kFirstGroupTab, 0, false);
    try {
        ReadIni();
        read.file = DataFileNativePath(DataFiles[DataSetInUse()]);
        firstRead_ = std::async(std::launch::async, [read = std::move(read)]() mutable {
            read.stamp = kanadex::LoadKeyLines(read.file, "0", read.headerLines, read.page.key,
                                               read.page.lines);
            return std::move(read);
        });
    } catch (const std::exception&) {
        // FormCreate reads the settings again and shows what is wrong with them; without a
        // thread of its own, the file is read there too.
    }
}

// Taken once, whatever it holds. The file may have been changed since, by another program or
// by the offer to restore a copy of it, after which the watcher counts it as seen.
bool TForm1::TakeFirstRead(ReadPage& page, LineList& headerLines) {
    if (!firstRead_.valid()) {
        return false;
    }
    std::future<FirstRead> pending = std::move(firstRead_);
    try {
        FirstRead read = pending.get();
        if (read.file != DataFileNativePath(CurrentFile) || read.page.key != page.key ||
            StampOf(read.file) != read.stamp) {
            return false;
        }
        page.lines = std::move(read.page.lines);
        headerLines = std::move(read.headerLines);
        return true;
    } catch (const std::exception&) {
        // Read again, where a failure is shown.
        return false;
    }
}

void TForm1::LoadHeader() { ReadHeader(nullptr); }

// The header lines are read on their own; ListBox2 keeps the page's lines. A header that cannot
// be read leaves an empty page under the captions of a file without header lines. With page, the
// lines of its key are read in the same pass.
void TForm1::ReadHeader(ReadPage* page) {
    pageSetUp_ = false;
    LineList headerLines;
    try {
        const std::string file = DataFileNativePath(CurrentFile);
        if (page == nullptr) {
            kanadex::LoadKeyLines(file, "0", headerLines);
        } else if (!TakeFirstRead(*page, headerLines)) {
            kanadex::LoadKeyLines(file, "0", headerLines, page->key, page->lines);
        }
    } catch (const std::exception&) {
        ShowHeader(PageHeaderFrom({}));
        ShowEmptyPage();
        throw;
    }
    ShowHeader(PageHeaderFrom(headerLines));
    pageSetUp_ = true;
}

void TForm1::ShowHeader(PageHeader header) {
    CustomTabs = header.customTabs;
    for (int i = 0; i < 5; ++i) {
        Labels()[i]->setBytes(std::move(header.labels[i]));
    }
    for (int i = 0; i < kTabCount; ++i) {
        SetTabCaption(i, header.tabCaptions[i]);
    }
}

void TForm1::TabControl1Change() {
    TabNo = TabControl1->currentIndex();
    ShowColumnButtons();
    ColNo = 0;
    SelIndex = 0;
    FillNameList();
}

void TForm1::ShowColumnButtons() {
    const auto buttons = ColumnButtonsFor(TabNo, CustomTabs);
    for (int k = 0; k < kColumnCount; ++k) {
        if (buttons[k].caption) {
            ColumnButtons()[k]->setText(ShownText(*buttons[k].caption));
        }
        ColumnButtons()[k]->setVisible(buttons[k].visible);
    }
}

void TForm1::Button1Click() { ColumnClick(0); }
void TForm1::Button2Click() { ColumnClick(1); }
void TForm1::Button3Click() { ColumnClick(2); }
void TForm1::Button4Click() { ColumnClick(3); }
void TForm1::Button5Click() { ColumnClick(4); }

void TForm1::ColumnClick(int column) {
    ColNo = column;
    SelIndex = 0;
    FillNameList();
}

// Also shows the selected record: names and detail view never come from two readings.
void TForm1::FillNameList() {
    if (auto key = KeyFor(TabNo, ColNo, CustomTabs)) {
        CurrentKey = std::move(*key);
    }
    // The page is read into the memory of the page before, which the name list gives up first:
    // a change between large pages then takes no fresh memory from the system, which would have
    // to clear every page of it.
    ListBox1->setRecords({});
    LineList lines = std::exchange(ListBox2, {});
    lines.clear();
    if (firstPage_ && firstPage_->key == CurrentKey) {
        std::swap(lines, firstPage_->lines);
        firstPage_.reset();
        ShowPage(std::move(lines));
        return;
    }
    // Right after a record command, the file still as it wrote it holds allLines_.
    const FileStamp saved = std::exchange(savedStamp_, {});
    if (saved.exists && savedPage_.key == CurrentKey &&
        StampOf(DataFileNativePath(CurrentFile)) == saved) {
        for (const std::size_t index : savedPage_.indices) {
            lines.push_back(allLines_[index]);
        }
        ShowPage(std::move(lines));
        return;
    }
    try {
        kanadex::LoadKeyLines(DataFileNativePath(CurrentFile), CurrentKey, lines);
    } catch (const std::exception&) {
        ShowEmptyPage();
        throw;
    }
    ShowPage(std::move(lines));
}

QString TForm1::PageCaption(int tab, const std::string& key) const {
    const bool kana = !CustomTabs && tab < kFirstGroupTab;
    const QString caption = TabControl1->tabText(tab);
    return kana || caption.isEmpty() ? ShownText(key) : caption;
}

void TForm1::ShowPage(LineList lines) {
    ListBox2 = std::move(lines);
    // A screen reader names the list by its page, as the tab and column buttons show it.
    ListBox1->setAccessibleName(PageCaption(TabNo, CurrentKey) + QStringLiteral(" の名前"));
    ListBox1->setRecords(ListBox2.SharedCopy());
    SelIndex = std::clamp(SelIndex, 0, std::max(static_cast<int>(ListBox2.size()) - 1, 0));
    if (!ListBox2.empty()) {
        const QSignalBlocker quiet(ListBox1);  // selecting from the program is no click
        ListBox1->setCurrentRow(SelIndex);
    }
    ShowDetail();
}

void TForm1::ShowEmptyPage() {
    SelIndex = 0;
    ShowPage({});
    ListBox1->setToolTip({});
}

void TForm1::ShowDetail() {
    const bool hasRecord = SelIndex >= 0 && static_cast<std::size_t>(SelIndex) < ListBox2.size();
    if (hasRecord) {
        const std::string_view line = ListBox2[SelIndex];
        for (int i = 0; i < 4; ++i) {
            Edits()[i]->setBytes(GetField(line, i + 3));
        }
        MemoFromField(GetField(line, 7));
    } else {
        for (BytesLineEdit* edit : Edits()) {
            edit->setBytes({});
        }
        Memo1->setLines({});
    }
    for (BytesLineEdit* edit : Edits()) {
        edit->setToolTip(edit->text());
    }
    Memo1->setToolTip(Memo1->wholeText());
}

void TForm1::SelectRow(std::size_t row) {
    {
        const QSignalBlocker quiet(ListBox1);
        ListBox1->setCurrentRow(static_cast<int>(row));
    }
    ListBox1Click();
}

bool TForm1::SelectLine(std::string_view line) {
    const auto found = std::find(ListBox2.begin(), ListBox2.end(), line);
    if (found == ListBox2.end()) {
        return false;
    }
    SelectRow(static_cast<std::size_t>(found - ListBox2.begin()));
    return true;
}

void TForm1::ListBox1Click() {
    const int row = ListBox1->currentRow();
    if (row < 0) {
        return;
    }
    SelIndex = row;
    ListBox1->setToolTip(ListBox1->text(row));
    ShowDetail();
}

void TForm1::Button6Click() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(ShownText(Edit1->bytes()));
}

void TForm1::smnu0Click() { ChooseDataSet(0); }
void TForm1::smnu1Click() { ChooseDataSet(1); }
void TForm1::smnu2Click() { ChooseDataSet(2); }
void TForm1::smnu3Click() { ChooseDataSet(3); }

void TForm1::ChooseDataSet(int number) {
    // What the data set left behind, its page and its history, goes back to the system.
    const GiveFreedMemoryBack giveBack;
    DataNum = number;
    InitPage();
}

void TForm1::MemoFromField(std::string_view memoField) {
    Memo1->setLines(MemoLinesFromField(memoField));
}

std::string TForm1::MemoToField() const { return MemoFieldFromLines(Memo1->lines()); }

void TForm1::SetTabCaption(int index, std::string_view caption) {
    TabControl1->setTabText(index, ShownText(caption));
}

std::array<QPushButton*, 5> TForm1::ColumnButtons() const {
    return {Button1, Button2, Button3, Button4, Button5};
}

std::array<BytesLabel*, 5> TForm1::Labels() const {
    return {Label1, Label2, Label3, Label4, Label5};
}

std::array<BytesLineEdit*, 4> TForm1::Edits() const { return {Edit1, Edit2, Edit3, Edit4}; }

}  // namespace kanadex
