/*
 * Drives the add, edit and delete commands of the main window through the record dialog, then
 * checks the bytes of the data file, the list, the selection and the detail fields. A test opens
 * the window on given bytes, hands Answer the person's actions and triggers a menu command. Answer
 * has to come before the trigger, because the actions run while the command is still waiting on
 * its dialog. What can be seen only during that time is copied into fixture members or locals and
 * compared once the command has returned.
 */
#include "main_window/tform1.h"

#include "data_window.h"
#include "main_window/page_state.h"
#include "support/slow_writer.h"
#include "ui/cp932_text.h"

#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kanadex {
namespace {

using test::FileOf;

// Hides the base fixture's Open with one that ends on the あ page, the page whose key the commands
// below work with.
class RecordCommandsTest : public test::DataWindowTest {
protected:
    // Opens the main window on the given file, on the kana row あ with its first name selected.
    std::unique_ptr<TForm1> Open(const std::string& bytes) {
        // The qualified name reaches the base version; a plain Open would call this function again
        // without end.
        auto form = DataWindowTest::Open(bytes);
        ClickTab(*form, 0);
        return form;
    }

    // The person at the dialog: answer gets it shown, and what it saw is kept.
    void Answer(std::function<void(TForm3&)> answer) {
        // Restarts the count for each case of a loop. guide and framePos keep their old values
        // until a dialog opens.
        dialogs = 0;
        // The stored handler holds this and, in many tests, references to locals of a loop pass.
        // Each pass therefore installs its own before it triggers a command.
        SetTForm3Answer([this, answer = std::move(answer)](TForm3& dialog) {
            ++dialogs;
            // Read before answer runs, since answer usually closes the dialog.
            guide = dialog.LabelGuide->text();
            framePos = dialog.pos();
            answer(dialog);
        });
    }

    // A click on OK does not promise a closed dialog: after a refusal or a failed save it stays
    // open, so tests that care look at isVisible() afterwards.
    static void Ok(TForm3& dialog) { QTest::mouseClick(dialog.Button1, Qt::LeftButton); }

    // Fields 3 to 7 of the record in file order: "あ,A,1,2,3,4,m" gives 1, 2, 3, 4, m. The name is
    // not included.
    static QStringList Detail(const TForm1& form) {
        return {form.Edit1->text(), form.Edit2->text(), form.Edit3->text(), form.Edit4->text(),
                form.Memo1->toPlainText()};
    }

    // Dialogs shown since the last Answer; 0 shows that a command stopped before opening one.
    int dialogs = 0;
    QString guide;
    QPoint framePos;
};

// The file holds only an い record, so the あ page starts empty and the add has no selected record
// to lean on.
TEST_F(RecordCommandsTest, AddWithEveryFieldEmptyWritesTheKeyAndSixCommas) {
    auto form = Open(FileOf({"い,I"}));
    // Moved before the command, so that the position check further down compares with a known
    // place other than the default.
    form->move(150, 90);
    Answer(Ok);
    form->mnuAdd->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(guide, QStringLiteral("\"あ\"での追加モード"));
    // The dialog opens 20 pixels to the right of the window and level with it.
    EXPECT_EQ(framePos, form->pos() + QPoint(20, 0));
    // The mode stays set after the dialog closes: 1 after an add, 3 after a delete.
    EXPECT_EQ(EditMode, 1);
    EXPECT_EQ(test::ReadBytes(data()), FileOf({"あ,,,,,,", "い,I"}));
    // One row with an empty name, which is not the same as an empty list.
    EXPECT_EQ(Names(*form), QStringList{""});
    EXPECT_TRUE(errors.isEmpty());
}

// The new line goes in front of the first line that compares greater, and no other line moves. In
// "file not in order", あ,C passes あ,A and stops at か,K, although あ,Z and あ,B come later. An equal
// line is not greater, so a second あ,B lands behind the first. A header starts with 0 and sorts
// below あ, so it stays on top only if nothing greater stands before it.
TEST_F(RecordCommandsTest, AddPutsTheLineBeforeTheFirstLineOfTheFileThatSortsAfterIt) {
    const struct {
        const char* what;
        std::string file;
        const char* name;
        std::string after;
    } cases[] = {
        {"empty file", "", "N", FileOf({"あ,N,,,,,"})},
        {"in order", FileOf({"0,x,T,F,M,K,Memo", "あ,A,,,,,", "あ,C,,,,,", "い,B"}), "B",
         FileOf({"0,x,T,F,M,K,Memo", "あ,A,,,,,", "あ,B,,,,,", "あ,C,,,,,", "い,B"})},
        {"after equal lines", FileOf({"あ,B,,,,,", "か,K"}), "B",
         FileOf({"あ,B,,,,,", "あ,B,,,,,", "か,K"})},
        {"file not in order", FileOf({"あ,A", "か,K", "あ,Z", "あ,B"}), "C",
         FileOf({"あ,A", "あ,C,,,,,", "か,K", "あ,Z", "あ,B"})},
        {"ahead of the header", FileOf({"い,I", "0,x,T,F,M,K,Memo"}), "I",
         FileOf({"あ,I,,,,,", "い,I", "0,x,T,F,M,K,Memo"})},
        {"after every line", FileOf({"0,x", "1,G"}), "Z", FileOf({"0,x", "1,G", "あ,Z,,,,,"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = Open(c.file);
        Answer([&](TForm3& dialog) {
            dialog.Edit0->setText(QString::fromUtf8(c.name));
            Ok(dialog);
        });
        form->mnuAdd->trigger();
        EXPECT_EQ(test::ReadBytes(data()), c.after);
    }
    // errors is not cleared between the cases, so this one check covers them all.
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RecordCommandsTest, AddToAMissingFileShowsTheErrorAndCreatesNothing) {
    // The window opens on an existing empty file, and the file is removed only afterwards, so the
    // one error expected below comes from the add and not from the start.
    auto form = Open("");
    std::remove(data().c_str());
    Answer([](TForm3& dialog) {
        dialog.Memo1->setPlainText(QStringLiteral("typed"));
        Ok(dialog);
    });
    form->mnuAdd->trigger();
    EXPECT_EQ(errors, QStringList{QStringLiteral("ファイルが見つかりません.\n") +
                                  QString::fromStdString(data())});
    // A save that opened the file for writing without looking for it first would leave a new
    // tel.csv here.
    EXPECT_FALSE(test::FolderEntries(dir.path()).count("tel.csv"));
    // The memo typed in the dialog must not reach the main window when nothing was saved.
    EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
}

// A settings file may name a data file without a folder: the one beside the program, which the
// page reads, is also the one every command rewrites, wherever the program was started from.
TEST_F(RecordCommandsTest, EveryCommandRewritesARelativeDataFileBesideTheProgram) {
    // Written before Open, so that the window starts with the relative name.
    test::WriteBytes(dir.File("kanadex.INI"), "[Data]\r\nFile0=tel.csv\r\n");
    auto form = Open(FileOf({"あ,A,,,,,"}));
    ASSERT_EQ(CurrentFile, dir.path() + "/tel.csv");
    Answer([](TForm3& dialog) {
        dialog.Edit0->setText(QStringLiteral("B"));
        Ok(dialog);
    });
    form->mnuAdd->trigger();
    EXPECT_EQ(test::ReadBytes(data()), FileOf({"あ,A,,,,,", "あ,B,,,,,"}));
    // The handler installed for the add is still in place, so the edit also types B and turns A
    // into a second B line.
    form->ListBox1->setCurrentRow(0);
    form->mnuEdit->trigger();
    EXPECT_EQ(test::ReadBytes(data()), FileOf({"あ,B,,,,,", "あ,B,,,,,"}));
    // The delete runs with the same handler. Two identical B lines stand in the file by now, and
    // exactly one must go.
    form->mnuDelete->trigger();
    EXPECT_EQ(test::ReadBytes(data()), FileOf({"あ,B,,,,,"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The record is looked up by its bytes, not by its row: with two identical lines and row 1
// selected, the first one in the file changes while the selection stays on row 1. A line with
// fewer than seven fields is filled up from its last one, so "あ,B,5" is saved as "あ,B,5,5,5,5,5"
// even if nothing was typed. A memo break stored as <br> comes back as <BR>.
TEST_F(RecordCommandsTest, EditReplacesTheSelectedRecordInPlace) {
    const struct {
        const char* what;
        std::string file;
        int row;
        const char* typedTel;  // nullptr: OK without a change
        std::string after;
    } cases[] = {
        {"unchanged", FileOf({"0,x,Tel,Fax,Mail,携帯,Memo", "あ,A,1,2,3,4,m<BR>n", "あ,B,5"}), 0,
         nullptr, FileOf({"0,x,Tel,Fax,Mail,携帯,Memo", "あ,A,1,2,3,4,m<BR>n", "あ,B,5"})},
        {"unchanged, fewer fields", FileOf({"あ,A", "あ,B,5"}), 1, nullptr,
         FileOf({"あ,A", "あ,B,5,5,5,5,5"})},
        {"memo stored with small tags", FileOf({"い,I", "あ,A,1,2,3,4,m<br>n", "あ,B"}), 0, "9",
         FileOf({"い,I", "あ,A,9,2,3,4,m<BR>n", "あ,B"})},
        {"first of two identical", FileOf({"あ,A,1", "あ,A,1", "か,K"}), 1, "9",
         FileOf({"あ,A,9,1,1,1,1", "あ,A,1", "か,K"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = Open(c.file);
        form->ListBox1->setCurrentRow(c.row);
        // Only the Tel field is ever typed here, so the names taken before the edit must also hold
        // after it.
        const QStringList names = Names(*form);
        Answer([&](TForm3& dialog) {
            if (c.typedTel) {
                dialog.Edit1->setText(QString::fromUtf8(c.typedTel));
            }
            Ok(dialog);
        });
        form->mnuEdit->trigger();
        EXPECT_EQ(guide, QStringLiteral("\"あ\"での編集モード"));
        EXPECT_EQ(test::ReadBytes(data()), c.after);
        EXPECT_EQ(Names(*form), names);
        EXPECT_EQ(SelIndex, c.row);
        EXPECT_EQ(form->ListBox1->currentRow(), c.row);
    }
    EXPECT_TRUE(errors.isEmpty());
}

// Only Fax is typed. The other fields have to be written from the bytes they were read with, since
// a trip through decoded text could replace those that do not decode or have more than one code.
TEST_F(RecordCommandsTest, EditOfARecordWithUndecodableBytesKeepsThemInUntouchedFields) {
    const std::string file = "\x82\xa0,bad\x85\x40,\x87\x90,x,\xff,4,m\x80\r\n";
    auto form = Open(file);
    Answer([](TForm3& dialog) {
        dialog.Edit2->setText(QStringLiteral("〜"));
        Ok(dialog);
    });
    form->mnuEdit->trigger();
    EXPECT_EQ(test::ReadBytes(data()), "\x82\xa0,bad\x85\x40,\x87\x90,\x81\x60,\xff,4,m\x80\r\n");
}

// The selection moves to the row before, stops at row 0, and becomes -1 once the page is empty:
// deleting row 2 of three selects row 1 and shows its Tel, 2. Of two identical lines the first in
// the file goes, whichever row was selected. A line with extra fields is removed whole, although
// edit refuses such a line.
TEST_F(RecordCommandsTest, DeleteRemovesTheRecordAndSelectsTheOneBefore) {
    const struct {
        const char* what;
        std::string file;
        int row;
        std::string after;
        QStringList names;
        int selected;
        QString shownTel;
    } cases[] = {
        {"the only record", FileOf({"0,x", "あ,A,1"}), 0, FileOf({"0,x"}), {}, -1, ""},
        {"the first",
         FileOf({"あ,A,1", "あ,B,2", "あ,C,3"}),
         0,
         FileOf({"あ,B,2", "あ,C,3"}),
         {"B", "C"},
         0,
         "2"},
        {"the third",
         FileOf({"あ,A,1", "あ,B,2", "あ,C,3"}),
         2,
         FileOf({"あ,A,1", "あ,B,2"}),
         {"A", "B"},
         1,
         "2"},
        {"first of two identical",
         FileOf({"あ,A,1", "か,K", "あ,A,1"}),
         1,
         FileOf({"か,K", "あ,A,1"}),
         {"A"},
         0,
         "1"},
        {"more than seven fields, whole", FileOf({"あ,A,1,2,3,4,m,extra,more"}), 0, "", {}, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = Open(c.file);
        form->ListBox1->setCurrentRow(c.row);
        Answer([](TForm3& dialog) {
            // The record to delete comes from the selection, so a name typed over it must make no
            // difference.
            dialog.Edit0->setText(QStringLiteral("ignored"));
            Ok(dialog);
        });
        form->mnuDelete->trigger();
        EXPECT_EQ(guide, QStringLiteral("\"あ\"での削除モード"));
        EXPECT_EQ(EditMode, 3);
        EXPECT_EQ(test::ReadBytes(data()), c.after);
        EXPECT_EQ(Names(*form), c.names);
        EXPECT_EQ(form->ListBox1->currentRow(), c.selected);
        EXPECT_EQ(form->Edit1->text(), c.shownTel);
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RecordCommandsTest, CancelAndTheCloseBoxLeaveTheFileAlone) {
    const std::string file = FileOf({"あ,A,1,2,3,4,m"});
    // The close box takes another way out of the dialog than the cancel button, and both must
    // count as a cancel.
    const std::function<void(TForm3&)> ways[] = {
        [](TForm3& dialog) { QTest::mouseClick(dialog.Button2, Qt::LeftButton); },
        [](TForm3& dialog) { dialog.close(); },
    };
    for (const auto& way : ways) {
        auto form = Open(file);
        // A time long past, so that any rewrite would show.
        const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
        // Set once for all three commands: none of them may write, so the old time has to last
        // through the whole inner loop.
        ASSERT_EQ(utimensat(AT_FDCWD, data().c_str(), past, 0), 0);
        for (QAction* command : {form->mnuAdd, form->mnuEdit, form->mnuDelete}) {
            SCOPED_TRACE(command->text().toStdString());
            Answer([&](TForm3& dialog) {
                dialog.Edit0->setText(QStringLiteral("typed"));
                dialog.Memo1->setPlainText(QStringLiteral("typed"));
                way(dialog);
            });
            command->trigger();
            EXPECT_EQ(dialogs, 1);
            struct stat after {};
            ASSERT_EQ(stat(data().c_str(), &after), 0);
            // The time reveals a rewrite with the very same bytes, which the comparison of
            // contents cannot.
            EXPECT_EQ(after.st_mtim.tv_sec, past[1].tv_sec);
            EXPECT_EQ(test::ReadBytes(data()), file);
            EXPECT_EQ(Detail(*form), QStringList({"1", "2", "3", "4", "m"}));
        }
    }
}

TEST_F(RecordCommandsTest, EditAndDeleteWithoutASelectedNameOpenNoDialog) {
    // The only record belongs to か, so the あ page has no name to select.
    auto form = Open(FileOf({"か,K"}));
    // Set to the add mode so that a command which changed the mode before noticing the missing
    // selection would be caught.
    EditMode = 1;
    Answer(Ok);
    form->mnuEdit->trigger();
    form->mnuDelete->trigger();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(EditMode, 1);
}

// A value no line can hold keeps the dialog open with what was typed and names its field. In
// delete mode only the memo is looked at, since only the memo goes anywhere.
TEST_F(RecordCommandsTest, RefusalsNameTheFieldAndLeaveTheFileUnchanged) {
    const std::string file = FileOf({"あ,A,1,2,3,4,m"});
    // The file has no header line, so the field names in the messages do not come from it. In the
    // memo a line break is accepted, as it is stored as a tag: "ok\na,b" is refused for its comma
    // alone.
    const struct {
        const char* what;
        std::function<void(TForm3&)> typing;
        QString error;
        bool inMemo;
    } cases[] = {
        {"comma", [](TForm3& d) { d.Edit0->setText(QStringLiteral("山田,太郎")); },
         QStringLiteral("「表示」に半角カンマ「,」は入力できません。"), false},
        {"pasted line break",
         [](TForm3& d) { d.Edit1->setText(QStringLiteral("03-1234-5678\r\n")); },
         QStringLiteral("「Tel」に改行や制御文字は入力できません。"), false},
        {"Ctrl-Z", [](TForm3& d) { d.Edit2->setText(QStringLiteral("1\x1a")); },
         QStringLiteral("「Fax」に改行や制御文字は入力できません。"), false},
        {"NUL", [](TForm3& d) { d.Edit4->setText(QStringLiteral("a") + QChar(u'\0')); },
         QStringLiteral("「携帯」に改行や制御文字は入力できません。"), false},
        {"emoji", [](TForm3& d) { d.Edit3->setText(QStringLiteral("🎉")); },
         QStringLiteral("「Mail」の「🎉」はShift-JISで保存できない文字です。"), false},
        {"memo comma", [](TForm3& d) { d.Memo1->setPlainText(QStringLiteral("ok\na,b")); },
         QStringLiteral("「Memo」に半角カンマ「,」は入力できません。"), true},
        {"memo Ctrl-Z", [](TForm3& d) { d.Memo1->setPlainText(QStringLiteral("1\x1a")); },
         QStringLiteral("「Memo」に改行や制御文字は入力できません。"), true},
        {"memo emoji", [](TForm3& d) { d.Memo1->setPlainText(QStringLiteral("ok\n🎉")); },
         QStringLiteral("「Memo」の「🎉」はShift-JISで保存できない文字です。"), true},
    };
    for (const auto& c : cases) {
        // Pointers to members, because each pass builds a new window and the action can be picked
        // only from that one.
        for (QAction* TForm1::*command : {&TForm1::mnuAdd, &TForm1::mnuEdit, &TForm1::mnuDelete}) {
            const bool deleting = command == &TForm1::mnuDelete;
            SCOPED_TRACE(std::string(c.what) + (command == &TForm1::mnuAdd ? ", add"
                                                : deleting                 ? ", delete"
                                                                           : ", edit"));
            errors.clear();
            auto form = Open(file);
            bool stayedOpen = false;
            QString typedName;
            Answer([&](TForm3& dialog) {
                c.typing(dialog);
                // Read back instead of assumed, since most cases leave the name as the dialog
                // filled it in.
                typedName = dialog.Edit0->text();
                Ok(dialog);
                // Has to be noted here, inside the handler; by the time the command returns the
                // dialog is gone.
                stayedOpen = dialog.isVisible();
                EXPECT_EQ(dialog.Edit0->text(), typedName);
                // Leaves a refused dialog by cancel, so that the file check below sees only what
                // the refused OK did.
                if (stayedOpen) {
                    QTest::mouseClick(dialog.Button2, Qt::LeftButton);
                }
            });
            ((*form).*command)->trigger();
            // With the bad value outside the memo, the delete goes through and takes the only
            // record, which leaves an empty file.
            if (deleting && !c.inMemo) {
                EXPECT_FALSE(stayedOpen);
                EXPECT_TRUE(errors.isEmpty());
                EXPECT_EQ(test::ReadBytes(data()), "");
                continue;
            }
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(errors, QStringList{c.error});
            EXPECT_EQ(test::ReadBytes(data()), file);
        }
    }
}

TEST_F(RecordCommandsTest, EditRefusesALineWithMoreThanSixCommasBeforeTheDialog) {
    // Seven commas make eight fields, while the dialog holds seven values; a line rebuilt from
    // them would lose "after".
    const std::string file = FileOf({"あ,A,1,2,3,4,m,after"});
    auto form = Open(file);
    Answer(Ok);
    form->mnuEdit->trigger();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(errors,
              QStringList{QStringLiteral("この項目は区切りのカンマが多すぎるため編集できません。"
                                         "外部エディタで修正してください。")});
    EXPECT_EQ(test::ReadBytes(data()), file);
}

TEST_F(RecordCommandsTest, ARecordChangedByAnotherProgramIsNotFoundAndThePageIsReadAgain) {
    // The first line keeps the key, name and Tel of the record on the page and differs only behind
    // them, so a lookup by name would wrongly accept it.
    const std::string changed = FileOf({"あ,A,1,changed", "あ,New"});
    for (bool edit : {true, false}) {
        SCOPED_TRACE(edit ? "edit" : "delete");
        errors.clear();
        auto form = Open(FileOf({"あ,A,1"}));
        Answer([&](TForm3& dialog) {
            // Written before OK is clicked, so the command meets the changed file at the moment it
            // saves.
            test::WriteBytes(data(), changed);
            Ok(dialog);
        });
        (edit ? form->mnuEdit : form->mnuDelete)->trigger();
        EXPECT_EQ(errors,
                  QStringList{QStringLiteral("選択した項目がデータファイルに見つかりません。"
                                             "ほかのプログラムで変更された可能性があります。")});
        EXPECT_EQ(test::ReadBytes(data()), changed);
        EXPECT_EQ(Names(*form), QStringList({"A", "New"}));
        // The page read again starts on its first row, whose Fax field now holds the other
        // program's text.
        EXPECT_EQ(form->Edit2->text(), QStringLiteral("changed"));
    }
}

// After a change the page comes from the lines just written while the file is still the one
// written: it is the page a read of the file gives, whatever form the file had before (lone CRs,
// a LF inside a line, no line end at the end, a Ctrl-Z and what follows it).
TEST_F(RecordCommandsTest, ThePageAfterEachCommandIsWhatTheFileHolds) {
    // A CR ends a line and a lone LF does not, so "1\nstill A" is one Tel value. The text after
    // the Ctrl-Z never shows up among the names.
    auto form = Open("0,x\r" + test::Cp932("あ,A,1\nstill A") + "\r\r\n" +
                     test::Cp932("か,K\rあ,B,2\rあ,C,3") + "\x1A" + test::Cp932("あ,gone"));
    const std::function<void(TForm3&)> answers[] = {
        [](TForm3& dialog) {
            dialog.Edit0->setText(QStringLiteral("AB"));
            Ok(dialog);
        },
        [](TForm3& dialog) {
            dialog.Edit1->setText(QStringLiteral("22"));
            Ok(dialog);
        },
        Ok,
    };
    // answers, commands and names run in step by index. A single window serves all three, so each
    // command starts from the file that the one before it wrote.
    QAction* const commands[] = {form->mnuAdd, form->mnuEdit, form->mnuDelete};
    const QStringList names[] = {{"A", "AB", "B", "C"}, {"A", "AB", "B", "C"}, {"A", "B", "C"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(commands[i]->text().toStdString());
        // Row 1 is B for the add, then the new AB for both the edit and the delete.
        form->ListBox1->setCurrentRow(1);
        Answer(answers[i]);
        commands[i]->trigger();
        LineList read;
        LoadKeyLines(data(), test::Cp932("あ"), read);
        EXPECT_EQ(form->ListBox2, read);
        EXPECT_EQ(Names(*form), names[i]);
    }
    // Deleting row 1 selects row 0, the record whose Tel contains the line feed.
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("1\nstill A"));
    EXPECT_TRUE(errors.isEmpty());
}

// A line that another program adds right after the save, before the page is shown, is listed.
TEST_F(RecordCommandsTest, ALineWrittenByAnotherProgramRightAfterTheSaveIsListed) {
    // The add puts Mine behind B, the edit renames A where it stands, and the delete ignores the
    // typed name. Other comes last each time because it is appended to the file.
    const struct {
        QAction* TForm1::*command;
        QStringList names;
    } cases[] = {
        {&TForm1::mnuAdd, {"A", "B", "Mine", "Other"}},
        {&TForm1::mnuEdit, {"Mine", "B", "Other"}},
        {&TForm1::mnuDelete, {"B", "Other"}},
    };
    for (const auto& c : cases) {
        auto form = Open(FileOf({"あ,A,1", "あ,B,2"}));
        SCOPED_TRACE((*form.*c.command)->text().toStdString());
        Answer([&](TForm3& dialog) {
            dialog.Edit0->setText(QStringLiteral("Mine"));
            Ok(dialog);
            // Runs after OK has saved but before the command goes on to show its page. The
            // temporary stream closes at the end of the statement, so the line is in the file by
            // then.
            std::ofstream(data(), std::ios::app) << test::Cp932("あ,Other\r\n");
        });
        (*form.*c.command)->trigger();
        EXPECT_EQ(Names(*form), c.names);
    }
    EXPECT_TRUE(errors.isEmpty());
}

// The dialog stays open with what was typed, to try again or to cancel; meanwhile and afterwards
// the main window shows what the file holds.
TEST_F(RecordCommandsTest, FailedSaveKeepsTheDialogOpenAndTheWindowShowsTheFile) {
    const std::string file = FileOf({"か,K", "あ,A,1,2,3,4,m", "あ,B,5,6,7,8,n"});
    for (bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "cancel");
        errors.clear();
        auto form = Open(file);
        // Row 1 of the page is the third line of the file, because the か record comes first.
        form->ListBox1->setCurrentRow(1);
        // Read-only for everyone: the save fails, yet the window can still read the file to show
        // it.
        ASSERT_EQ(chmod(data().c_str(), 0444), 0);
        QStringList detailWhileOpen;
        bool stayedOpen = false;
        Answer([&](TForm3& dialog) {
            dialog.Edit1->setText(QStringLiteral("x"));
            dialog.Memo1->setPlainText(QStringLiteral("typed"));
            Ok(dialog);
            stayedOpen = dialog.isVisible();
            // Taken while the dialog is open, to show that the window has the stored values of B
            // and not the typed ones.
            detailWhileOpen = Detail(*form);
            EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("x"));
            EXPECT_EQ(dialog.Memo1->toPlainText(), QStringLiteral("typed"));
            // Writing is allowed again before the second click, so the retry can succeed and the
            // expected error appears just once.
            ASSERT_EQ(chmod(data().c_str(), 0644), 0);
            QTest::mouseClick(retry ? dialog.Button1 : dialog.Button2, Qt::LeftButton);
        });
        form->mnuEdit->trigger();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(errors, QStringList{QStringLiteral("ファイルへのアクセスが拒否されました.\n") +
                                      QString::fromStdString(data())});
        EXPECT_EQ(detailWhileOpen, QStringList({"5", "6", "7", "8", "n"}));
        EXPECT_EQ(test::ReadBytes(data()),
                  retry ? FileOf({"か,K", "あ,A,1,2,3,4,m", "あ,B,x,6,7,8,typed"}) : file);
        EXPECT_EQ(Names(*form), QStringList({"A", "B"}));
        EXPECT_EQ(Detail(*form), retry ? QStringList({"x", "6", "7", "8", "typed"})
                                       : QStringList({"5", "6", "7", "8", "n"}));
    }
}

// The editor started by "編集" saves in place and is half-way through: an add would take the
// half for the whole file. The save is refused with the message, the dialog stays open, and OK
// once the editor is done adds the record to the editor's whole file.
TEST_F(RecordCommandsTest, AnAddWaitsForAnEditorThatIsWritingTheFile) {
    auto form = Open(FileOf({"あ,A"}));
    std::optional<test::SlowWriter> editor;
    // The half already written equals the old file byte for byte, so the contents alone do not
    // show that more is to come.
    editor.emplace(data(), FileOf({"あ,A"}), FileOf({"あ,Editor"}));
    bool stayedOpen = false;
    Answer([&](TForm3& dialog) {
        dialog.Edit0->setText(QStringLiteral("Mine"));
        Ok(dialog);
        stayedOpen = dialog.isVisible();
        // Lets the editor write its second half before OK is tried again; that save then has to
        // start from the finished file, not from the half seen at the first try.
        EXPECT_TRUE(editor->Finish());
        Ok(dialog);
    });
    form->mnuAdd->trigger();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(errors,
              QStringList{QStringLiteral("ほかのプログラムがデータファイルに書き込んでいます。"
                                         "書き込みが終わってからやり直してください.\n") +
                          QString::fromStdString(data())});
    // Both lines of the editor survive, and Mine sorts behind Editor.
    EXPECT_EQ(test::ReadBytes(data()), FileOf({"あ,A", "あ,Editor", "あ,Mine,,,,,"}));
}

}  // namespace
}  // namespace kanadex
