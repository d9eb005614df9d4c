#pragma once

#include "main_window/byte_widgets.h"
#include "records/data_file.h"

#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <string>
#include <string_view>

namespace kanadex {

class MultiRowTabStrip;

// The main window: the tab strip with its column buttons, the name list, the detail view, and
// the two right-click menus.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Builds the window and runs FormCreate; an error there is shown and the window still opens.
    explicit TForm1(QWidget* parent = nullptr);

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
    void pmnu0Click();
    void pmnu2Click();

    void MemoFromField(std::string_view memoField);
    std::string MemoToField() const;

    // The data file in use read into ListBox2.
    void LoadKeyLines(std::string_view key);

    // The caption of tab index as it stands in the data file.
    const std::string& TabCaption(int index) const { return tabCaptions_.at(index); }

    MultiRowTabStrip* TabControl1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    NameList* ListBox1;
    BytesLabel* Label1;
    BytesLineEdit* Edit1;
    QPushButton* Button6;
    BytesLabel* Label2;
    BytesLineEdit* Edit2;
    BytesLabel* Label3;
    BytesLineEdit* Edit3;
    BytesLabel* Label4;
    BytesLineEdit* Edit4;
    BytesLabel* Label5;
    MemoView* Memo1;
    LineList ListBox2;  // the working list of record lines, never shown

    QMenu* PopupMenu1;
    QMenu* pmnu1;
    QAction* smnu0;
    QAction* smnu1;
    QAction* smnu2;
    QAction* smnu3;
    QAction* pmnu0;
    QAction* pmnu2;
    QMenu* PopupMenu2;
    QAction* mnuAdd;
    QAction* mnuEdit;
    QAction* mnuDelete;

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void WireEvents();
    void SetTabCaption(int index, std::string caption);
    void ColumnClick(int column);
    void ChooseDataSet(int number);
    std::array<QPushButton*, 5> ColumnButtons() const;
    std::array<BytesLabel*, 5> Labels() const;
    std::array<BytesLineEdit*, 4> Edits() const;

    std::array<std::string, 15> tabCaptions_;
};

}  // namespace kanadex
