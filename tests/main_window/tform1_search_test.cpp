/*
 * Drives a search from the main window to the record it shows, with a scripted handler standing in
 * for the person at the dialog. The handler has to be set before the menu entry or shortcut opens
 * the dialog; it notes the title and position, types the query and presses a key. The tests then
 * compare the window's widgets and the shared page state with what a click on that record would
 * leave.
 */
#include "main_window/tform1.h"

#include "data_window.h"
#include "main_window/page_state.h"

#include <QTest>

#include <functional>

namespace kanadex {
namespace {

using Search = test::DataWindowTest;

// The person at the search dialog types query and presses Enter; what the dialog showed is kept.
struct SearchPerson {
    QString title;
    QPoint framePos;
    int opened = 0;

    // The handler runs after this returns, so it copies query and key; it keeps a pointer to this
    // object, which must still exist when the dialog opens.
    void Type(const QString& query, Qt::Key key = Qt::Key_Return) {
        SetSearchAnswer([this, query, key](SearchDialog& dialog) {
            ++opened;
            title = dialog.windowTitle();
            framePos = dialog.pos();
            dialog.Query->insert(query);  // as an input method commits it
            QTest::keyClick(dialog.Query, key);
        });
    }
};

TEST_F(Search, TheFoundRecordIsShownOnItsPageAsIfClicked) {
    const std::string kanaFile = test::FileOf({
        "0,x,Tel,Fax,Mail,携帯,Memo",
        "0,取引先",
        "か,亀井,1",
        "く,久保,2",
        "く,工藤,3,,,,ﾒﾓあり",
        "1,田中,4",
        "1,山田商事,5",
    });
    std::string customFile = test::FileOf({"0,,A,B,C,D,E"});
    for (int k = 1; k <= 7; ++k) {
        customFile += test::FileOf({"0,T" + std::to_string(k)});
    }
    customFile += test::FileOf({"6,六,x", "7,Seven1,y", "7,Seven2,z,,,,match"});
    // Rows count within one key: 工藤 is row 1 because 久保 is row 0 under く, and 亀井 under か does not
    // count. Full-width メモ has to find half-width ﾒﾓ, and MATCH has to find match. The detail
    // expected is the first field, "3", even though the hit is in the last.
    const struct {
        const char* what;
        std::string file;
        const char* query;
        int tab;
        int column;
        const char* key;
        int row;
        const char* detail;
    } kCases[] = {
        {"kana page", kanaFile, "メモ", 1, 2, "く", 1, "3"},
        {"group page", kanaFile, "山田", 10, 0, "1", 1, "5"},
        {"group page, first row", kanaFile, "田中", 10, 0, "1", 0, "4"},
        {"custom page", customFile, "MATCH", 1, 0, "7", 1, "z"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        auto form = Open(c.file);
        SearchPerson person;
        person.Type(QString::fromUtf8(c.query));
        form->mnuSearch->trigger();
        EXPECT_EQ(person.opened, 1);
        EXPECT_EQ(TabNo, c.tab);
        EXPECT_EQ(form->TabControl1->currentIndex(), c.tab);
        EXPECT_EQ(ColNo, c.column);
        EXPECT_EQ(CurrentKey, test::Cp932(c.key));
        EXPECT_EQ(SelIndex, c.row);
        EXPECT_EQ(form->ListBox1->currentRow(), c.row);
        EXPECT_EQ(form->Edit1->text(), QString::fromUtf8(c.detail));
        EXPECT_EQ(form->ListBox1->toolTip(), form->ListBox1->text(c.row));
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Search, OpensFromTheMenuAndCtrlFBesideTheWindowAndEscChangesNothing) {
    auto form = Open(test::FileOf({"1,A,a", "1,B,b", "か,K,k"}));
    form->move(150, 90);
    QStringList items;
    for (QAction* action : form->PopupMenu1->actions()) {
        items << action->text();
    }
    EXPECT_EQ(items, QStringList({"ﾃﾞｰﾀ選択", "設定", "編集", "検索", "vCard 読み込み...",
                                  "vCard 書き出し...", "同期"}));

    // Row 1 rather than 0, so a selection reset to the top would show.
    form->ListBox1->setCurrentRow(1);
    form->ListBox1Click();
    SearchPerson person;
    // The query would find K under か, so an Esc that still searched would leave tab 10.
    person.Type(QStringLiteral("k"), Qt::Key_Escape);
    // Qt matches window shortcuts only in the active window.
    QApplication::setActiveWindow(form.get());
    QTest::keyClick(form->ListBox1, Qt::Key_F, Qt::ControlModifier);
    // Without this count, the unchanged page below would also pass if Ctrl+F opened nothing.
    EXPECT_EQ(person.opened, 1);
    EXPECT_EQ(person.title, QStringLiteral("検索"));
    // With the window at (150, 90), the dialog belongs at (170, 90).
    EXPECT_EQ(person.framePos, form->pos() + QPoint(20, 0));
    EXPECT_EQ(TabNo, 10);
    EXPECT_EQ(SelIndex, 1);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("b"));
}

}  // namespace
}  // namespace kanadex
