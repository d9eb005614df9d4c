/*
 * Runs the main window's add, edit, delete, undo and redo commands and compares the data file byte
 * for byte after each step. A form is opened on the bytes of kBefore, SetTForm3Answer supplies the
 * function that acts in the entry dialog, and the menu actions or keys are then triggered as a
 * user would. The answer has to be set before the command, because the command is what opens the
 * dialog. Besides the file, the tests look at the selection in SelIndex, at which menu items are
 * enabled, and at the error texts gathered in errors.
 */
#include "main_window/tform1.h"

#include "data_window.h"
#include "main_window/page_state.h"

#include <QTest>

#include <functional>

namespace kanadex {
namespace {

using Undo = test::DataWindowTest;

const std::string kBefore =
    test::FileOf({"0,x,Tel,Fax,Mail,携帯,Memo", "あ,阿部,1,,,,", "あ,伊藤,2,,,,", "い,井上,3,,,,"});

void Ok(TForm3& dialog) { QTest::mouseClick(dialog.Button1, Qt::LeftButton); }

// A confirmed command on the second name of the page あ.
struct Command {
    const char* what;
    QAction* TForm1::*item;
    std::function<void(TForm3&)> answer;
    std::string after;
    QStringList namesAfterUndo;
    int selectedAfterUndo;  // the line put back, or the one that took the place of one taken out
};

TEST_F(Undo, EachCommandIsTakenBackAndDoneAgainByteForByte) {
    // The commands start on row 1, 伊藤. The added 阿川 lands in front of 阿部 at row 0, so undoing it
    // leaves row 0 selected, where 阿部 moves back in. The edited or deleted 伊藤 comes back at row 1.
    const Command kCommands[] = {
        {"add",
         &TForm1::mnuAdd,
         [](TForm3& d) {
             d.Edit0->setText(QStringLiteral("阿川"));
             Ok(d);
         },
         test::FileOf({"0,x,Tel,Fax,Mail,携帯,Memo", "あ,阿川,,,,,", "あ,阿部,1,,,,",
                       "あ,伊藤,2,,,,", "い,井上,3,,,,"}),
         {"阿部", "伊藤"},
         0},
        {"edit",
         &TForm1::mnuEdit,
         [](TForm3& d) {
             d.Edit1->setText(QStringLiteral("22"));
             Ok(d);
         },
         test::FileOf(
             {"0,x,Tel,Fax,Mail,携帯,Memo", "あ,阿部,1,,,,", "あ,伊藤,22,,,,", "い,井上,3,,,,"}),
         {"阿部", "伊藤"},
         1},
        {"delete",
         &TForm1::mnuDelete,
         Ok,
         test::FileOf({"0,x,Tel,Fax,Mail,携帯,Memo", "あ,阿部,1,,,,", "い,井上,3,,,,"}),
         {"阿部", "伊藤"},
         1},
    };
    for (const Command& c : kCommands) {
        SCOPED_TRACE(c.what);
        auto form = Open(kBefore);
        ClickTab(*form, 0);
        form->ListBox1->setCurrentRow(1);
        form->ListBox1Click();
        EXPECT_FALSE(form->mnuUndo->isEnabled());
        EXPECT_FALSE(form->mnuRedo->isEnabled());

        SetTForm3Answer(c.answer);
        ((*form).*c.item)->trigger();
        // An ASSERT, because the undo and redo checks below mean nothing if the command itself
        // left other bytes.
        ASSERT_EQ(test::ReadBytes(data()), c.after);
        EXPECT_TRUE(form->mnuUndo->isEnabled());

        form->mnuUndo->trigger();
        EXPECT_EQ(test::ReadBytes(data()), kBefore);
        EXPECT_EQ(Names(*form), c.namesAfterUndo);
        EXPECT_EQ(SelIndex, c.selectedAfterUndo);
        EXPECT_EQ(form->ListBox1->currentRow(), c.selectedAfterUndo);
        // One command makes one step of history: once it is taken back there is nothing more to
        // undo and one thing to redo. The redo below turns this round.
        EXPECT_FALSE(form->mnuUndo->isEnabled());
        EXPECT_TRUE(form->mnuRedo->isEnabled());

        form->mnuRedo->trigger();
        EXPECT_EQ(test::ReadBytes(data()), c.after);
        EXPECT_TRUE(form->mnuUndo->isEnabled());
        EXPECT_FALSE(form->mnuRedo->isEnabled());
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Undo, KeysWorkAnywhereInTheWindowAndTheMenuKeepsItsItemsFirst) {
    auto form = Open(kBefore);
    QStringList items;
    for (QAction* action : form->PopupMenu2->actions()) {
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(items, QStringList({"追加", "編集", "削除", "-", "元に戻す", "やり直し"}));

    ClickTab(*form, 0);
    form->ListBox1->setCurrentRow(0);
    form->ListBox1Click();
    SetTForm3Answer(Ok);
    form->mnuDelete->trigger();
    const std::string deleted = test::ReadBytes(data());
    QApplication::setActiveWindow(form.get());
    // The rows build on each other: undo, redo, undo, redo. The file swings between kBefore and
    // the bytes without 阿部, so a key that does nothing also shows up in the row after it.
    const struct {
        QWidget* focus;
        QKeyCombination key;
        std::string after;
    } kKeys[] = {
        {form->ListBox1, Qt::CTRL | Qt::Key_Z, kBefore},
        {form->Memo1, Qt::CTRL | Qt::Key_Y, deleted},
        {form->Edit2, Qt::CTRL | Qt::Key_Z, kBefore},
        {form->ListBox1, Qt::CTRL | Qt::SHIFT | Qt::Key_Z, deleted},
    };
    for (const auto& k : kKeys) {
        SCOPED_TRACE(k.focus->metaObject()->className());
        QTest::keyClick(k.focus, k.key.key(), k.key.keyboardModifiers());
        EXPECT_EQ(test::ReadBytes(data()), k.after);
    }
}

TEST_F(Undo, AFileChangedByAnotherProgramIsLeftAloneAndTheHistoryDropped) {
    auto form = Open(kBefore);
    ClickTab(*form, 0);
    // Grows by one digit each time the dialog is answered: the first edit enters 11, the second
    // 111. Both edits therefore change the file, and two steps stand in the history.
    QString typed = QStringLiteral("1");
    SetTForm3Answer([&typed](TForm3& d) {
        d.Edit1->setText(typed += u'1');
        Ok(d);
    });
    form->mnuEdit->trigger();
    form->mnuEdit->trigger();
    ASSERT_EQ(typed, QStringLiteral("111"));
    const std::string external = test::FileOf(
        {"0,x,Tel,Fax,Mail,携帯,Memo", "あ,阿部,999,,,,", "あ,伊藤,2,,,,", "い,井上,3,,,,"});
    test::WriteBytes(data(), external);

    form->mnuUndo->trigger();
    EXPECT_EQ(errors, QStringList{QStringLiteral(
                          "データファイルがほかのプログラムで変更されたため、元に戻せません。")});
    EXPECT_EQ(test::ReadBytes(data()), external);
    // Two edits were made and one undo was tried, so a disabled item shows that the whole history
    // went, not just its last step.
    EXPECT_FALSE(form->mnuUndo->isEnabled());
    EXPECT_FALSE(form->mnuRedo->isEnabled());
}

TEST_F(Undo, NothingToUndoDoesNothingAndAnotherDataSetStartsWithoutHistory) {
    auto form = Open(kBefore);
    QApplication::setActiveWindow(form.get());
    QTest::keyClick(form->ListBox1, Qt::Key_Z, Qt::ControlModifier);
    form->mnuRedo->trigger();
    EXPECT_EQ(test::ReadBytes(data()), kBefore);

    SetTForm3Answer(Ok);
    // Confirming the dialog with nothing typed still counts as an add and gives one step to undo.
    form->mnuAdd->trigger();
    ASSERT_TRUE(form->mnuUndo->isEnabled());
    form->smnu0->trigger();  // the same file again: the history stays
    EXPECT_TRUE(form->mnuUndo->isEnabled());
    // The path and the empty file are both in place before the switch, so the other data set opens
    // without an error.
    DataFiles[2] = test::Cp932(dir.File("other.csv"));
    test::WriteBytes(dir.File("other.csv"), "");
    form->smnu2->trigger();
    EXPECT_FALSE(form->mnuUndo->isEnabled());
    EXPECT_TRUE(errors.isEmpty());
}

}  // namespace
}  // namespace kanadex
