#include "main_window/tform1.h"

#include "main_window/key_table.h"
#include "main_window/multi_row_tab_strip.h"
#include "main_window/name_list.h"
#include "ui/design_scale.h"
#include "ui/window_look.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFont>
#include <QKeySequence>
#include <QPalette>

#include <initializer_list>
#include <string>
#include <utility>

namespace kanadex {

namespace {

const QString kWindowHint = QStringLiteral("右クリックにてメニュー");

void SetBold(QWidget* widget, const QColor& color) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

// The name list, the detail fields and the memo: white bold text on navy.
void SetNavyLook(QWidget* widget) {
    SetBold(widget, kWhite);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, kNavy);
    palette.setColor(QPalette::Text, kWhite);
    widget->setPalette(palette);
}

// Places and sizes are the design's, grown with the rows where the face needs taller ones.
template <class Control>
Control* Place(Control* control, int left, int top, int width, int height) {
    control->setGeometry(Scaled(QRect(left, top, width, height)));
    return control;
}

BytesLabel* MakeLabel(QWidget* parent, int left, int top, std::string designText,
                      const QColor& color) {
    auto* label = Place(new BytesLabel(parent), left, top, 0, 12);
    SetBold(label, color);
    label->setBytes(std::move(designText));
    return label;
}

// Enter presses a push button that has the focus, as Space does.
QPushButton* MakeButton(QWidget* parent, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(true);
    SetBold(button, kBlack);
    return button;
}

// Captioned with its column number until a kana row gives it a syllable.
QPushButton* MakeColumnButton(QWidget* tabStrip, int column) {
    return Place(MakeButton(tabStrip, QString::number(column)), 8 + 40 * column, 56, 25, 17);
}

BytesLineEdit* MakeDetailField(QWidget* parent, int top, const char* designText) {
    auto* edit = Place(new BytesLineEdit(parent), 136, top, 105, 20);
    edit->setReadOnly(true);
    SetNavyLook(edit);
    edit->setBytes(designText);
    return edit;
}

// While it lives, the application's face is the window's face made bold. A line edit lays out
// its empty text in the application's face as it is made, before it takes the face of the window
// it is in: the regular face would be loaded for that alone, since every control of this window
// draws in bold, and loading a face costs about 3 % of start-up's instructions.
class BoldWhileBuilding {
public:
    BoldWhileBuilding() : applicationFont_(QApplication::font()) {
        QFont bold = WindowFont();
        bold.setBold(true);
        QApplication::setFont(bold);
    }
    ~BoldWhileBuilding() { QApplication::setFont(applicationFont_); }
    BoldWhileBuilding(const BoldWhileBuilding&) = delete;
    BoldWhileBuilding& operator=(const BoldWhileBuilding&) = delete;

private:
    const QFont applicationFont_;
};

}  // namespace

void TForm1::BuildControls() {
    const BoldWhileBuilding bold;
    setFont(WindowFont());
    setFixedSize(Scaled(QSize(242, 266)));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Kanadex"));
    setToolTip(kWindowHint);
    move(197, 104);

    TabControl1 = Place(new MultiRowTabStrip(this), 0, 0, 242, 81);
    SetBold(TabControl1, kBlack);
    TabControl1->setToolTip(kWindowHint);
    for (int i = 0; i < kTabCount; ++i) {
        TabControl1->addTab(QString());
    }
    for (int i = 0; i < 10; ++i) {
        SetTabCaption(i, RowHeads()[i]);
    }
    for (int i = kFirstGroupTab; i < kTabCount; ++i) {
        SetTabCaption(i, "G" + std::to_string(i - kFirstGroupTab));
    }
    TabControl1->setCurrentIndex(0);

    Button1 = MakeColumnButton(TabControl1, 0);
    Button2 = MakeColumnButton(TabControl1, 1);
    Button3 = MakeColumnButton(TabControl1, 2);
    Button4 = MakeColumnButton(TabControl1, 3);
    Button5 = MakeColumnButton(TabControl1, 4);
    Button1->setToolTip(QStringLiteral("５０音検索"));

    ListBox1 = Place(new NameList(this), 0, 82, 105, 110);
    SetNavyLook(ListBox1);
    ListBox1->setNames({"ListBox1"});
    ListBox1->setToolTip(QStringLiteral("ﾘｽﾄﾎﾞｯｸｽ"));

    Label1 = MakeLabel(this, 104, 82, "Mail", kBlack);
    Edit1 = MakeDetailField(this, 82, "Edit1");
    Button6 = Place(MakeButton(this, QStringLiteral("Copy")), 136, 104, 105, 16);
    Button6->setToolTip(QStringLiteral("上のﾌｨｰﾙﾄﾞをｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ"));
    Label2 = MakeLabel(this, 104, 120, "Tel", kBlack);
    Edit2 = MakeDetailField(this, 120, "Edit2");
    Label3 = MakeLabel(this, 104, 144, "FAX", kBlack);
    Edit3 = MakeDetailField(this, 144, "Edit3");
    Label4 = MakeLabel(this, 104, 168, "\x8c\x67\x91\xd1", kBlack);  // 携帯
    Edit4 = MakeDetailField(this, 168, "Edit4");
    Label5 = MakeLabel(this, 0, 192, "Memo", palette().color(QPalette::WindowText));

    Memo1 = Place(new MemoView(this), 0, 204, 241, 61);
    Memo1->setReadOnly(true);
    // Read-only, yet with a caret that the keys move, so the focus shows and a long memo can
    // be read to its end.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Imported memos often hold more lines than show; the bar tells there is more and reaches it.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetNavyLook(Memo1);
    Memo1->setLines({"Memo1"});

    Label1->setField(Edit1);
    Label2->setField(Edit2);
    Label3->setField(Edit3);
    Label4->setField(Edit4);
    Label5->setField(Memo1);

    // A label wider than its design size lies under the field beside it.
    for (QWidget* field : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2),
                           static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Edit4)}) {
        field->raise();
    }

    setTabOrder(TabControl1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button4);
    setTabOrder(Button4, Button5);
    setTabOrder(Button5, ListBox1);
    setTabOrder(ListBox1, Button6);
    setTabOrder(Button6, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Memo1);
}

void TForm1::BuildMenus() {
    PopupMenu1 = new QMenu(this);
    pmnu1 = PopupMenu1->addMenu(QStringLiteral("ﾃﾞｰﾀ選択"));
    smnu0 = pmnu1->addAction(QStringLiteral("data0"));
    smnu1 = pmnu1->addAction(QStringLiteral("data1"));
    smnu2 = pmnu1->addAction(QStringLiteral("data2"));
    smnu3 = pmnu1->addAction(QStringLiteral("data3"));
    pmnu0 = PopupMenu1->addAction(QStringLiteral("設定"));
    pmnu2 = PopupMenu1->addAction(QStringLiteral("編集"));
    mnuSearch = PopupMenu1->addAction(QStringLiteral("検索"));
    mnuSearch->setShortcut(QKeySequence::Find);
    mnuImportVCards = PopupMenu1->addAction(QStringLiteral("vCard 読み込み..."));
    mnuExportVCards = PopupMenu1->addAction(QStringLiteral("vCard 書き出し..."));
    mnuSync = PopupMenu1->addAction(QStringLiteral("同期"));
    mnuSync->setEnabled(false);  // until the data set in use is linked with an address book

    PopupMenu2 = new QMenu(this);
    mnuAdd = PopupMenu2->addAction(QStringLiteral("追加"));
    mnuEdit = PopupMenu2->addAction(QStringLiteral("編集"));
    mnuDelete = PopupMenu2->addAction(QStringLiteral("削除"));
    PopupMenu2->addSeparator();
    mnuUndo = PopupMenu2->addAction(QStringLiteral("元に戻す"));
    mnuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuRedo = PopupMenu2->addAction(QStringLiteral("やり直し"));
    mnuRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    mnuUndo->setEnabled(false);
    mnuRedo->setEnabled(false);
    // Their keys work anywhere in the window, not only while a menu is open.
    addActions({mnuSearch, mnuUndo, mnuRedo});

    // Mouse and keyboard (the Menu key, Shift+F10) ask for a control's menu alike: the record
    // menu on the name list and the detail view, the window's menu everywhere else.
    const auto offer = [](QWidget* control, QMenu* menu) {
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        // A scrolled control reports the place in its viewport.
        auto* scrolled = qobject_cast<QAbstractScrollArea*>(control);
        QWidget* origin = scrolled ? scrolled->viewport() : control;
        connect(control, &QWidget::customContextMenuRequested, menu,
                [menu, origin](const QPoint& pos) { menu->exec(origin->mapToGlobal(pos)); });
    };
    for (QWidget* control :
         std::initializer_list<QWidget*>{this, TabControl1, Button1, Button2, Button3, Button4,
                                         Button5, Label1, Label2, Label3, Label4, Label5}) {
        offer(control, PopupMenu1);
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{ListBox1, Button6, Edit1, Edit2, Edit3, Edit4, Memo1}) {
        offer(control, PopupMenu2);
    }
}

}  // namespace kanadex
