// Every path that replaces the page (start, reload, a failed load, a data set switch, a search
// jump, add, undo, redo) leaves one page: the listed names, the working list, the selection and
// the detail view all describe the same lines of the file, or all are empty.
#include "main_window/tform1.h"

#include "data_window.h"
#include "main_window/page_state.h"
#include "records/data_file.h"
#include "records/record_line.h"
#include "settings/rw_ini.h"
#include "ui/cp932_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <unistd.h>

#include <filesystem>
#include <functional>

namespace kanadex {
namespace {

const std::string kFile = test::FileOf({"0,x,Tel,Fax,Mail,携帯,Memo", "0,取引先", "あ,A1,1",
                                        "あ,A2,2,,,,m", "あ,A3,3", "い,I1,4", "1,G1,5"});

class PageTest : public test::DataWindowTest {
protected:
    // The page as the file holds it now, or empty when the file cannot be read.
    void ExpectOnePage(const TForm1& form) {
        LineList lines;
        try {
            LoadKeyLines(DataFileNativePath(CurrentFile), CurrentKey, lines);
        } catch (const EInOutError&) {
            lines.clear();
        }
        ASSERT_EQ(form.ListBox2.size(), lines.size());
        QStringList names;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(form.ListBox2[i], lines[i]);
            names << ShownText(GetField(lines[i], 2));
        }
        EXPECT_EQ(Names(form), names);
        if (lines.empty()) {
            EXPECT_EQ(form.ListBox1->currentRow(), -1);
            EXPECT_EQ(SelIndex, 0);
            EXPECT_TRUE(form.Edit1->text().isEmpty() && form.Edit4->text().isEmpty());
            EXPECT_TRUE(form.Memo1->lines().empty());
            return;
        }
        ASSERT_GE(SelIndex, 0);
        ASSERT_LT(static_cast<std::size_t>(SelIndex), lines.size());
        EXPECT_EQ(form.ListBox1->currentRow(), SelIndex);
        const std::string_view line = lines[SelIndex];
        EXPECT_EQ(form.Edit1->bytes(), GetField(line, 3));
        EXPECT_EQ(form.Edit4->bytes(), GetField(line, 6));
        EXPECT_EQ(form.Memo1->lines(), MemoLinesFromField(GetField(line, 7)));
    }

    static void Select(TForm1& form, int row) {
        form.ListBox1->setCurrentRow(row);
        form.ListBox1Click();
    }

    static QString SelectedName(const TForm1& form) {
        return form.ListBox1->currentRow() < 0 ? QString()
                                               : form.ListBox1->text(form.ListBox1->currentRow());
    }
};

// The paths that read the page again keep it whole, whatever the file became meanwhile.
TEST_F(PageTest, EveryPathLeavesOnePage) {
    const struct {
        const char* what;
        std::function<void(const std::string& file, TForm1&)> path;
        QString selected;
        bool error;
    } cases[] = {
        {"start", [](const std::string&, TForm1&) {}, "G1", false},
        {"reload of a shorter page",
         [](const std::string& file, TForm1& form) {
             test::WriteBytes(file, test::FileOf({"あ,A1,1"}));
             Guarded([&form] { form.DataFileChanged(); });
         },
         "A1", false},
        {"failed reload",
         [](const std::string& file, TForm1& form) {
             std::filesystem::remove(file);
             std::filesystem::create_directory(file);
             Guarded([&form] { form.DataFileChanged(); });
         },
         "", true},
        {"read that fails after the file opened",
         [](const std::string& file, TForm1& form) {
             std::filesystem::remove(file);
             // A regular file of the system whose first read fails with EIO.
             std::filesystem::create_symlink("/proc/self/mem", file);
             Guarded([&form] { form.DataFileChanged(); });
         },
         "", true},
        {"switch to a data set without file",
         [](const std::string&, TForm1& form) { form.smnu1->trigger(); }, "", true},
        {"not found after an edit",
         [](const std::string& file, TForm1& form) {
             SetTForm3Answer([&](TForm3& dialog) {
                 test::WriteBytes(file, test::FileOf({"あ,A1,1"}));
                 QTest::mouseClick(dialog.Button1, Qt::LeftButton);
             });
             form.mnuEdit->trigger();
         },
         "A1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        std::filesystem::remove_all(data());
        test::WriteBytes(dir.File("kanadex.INI"), "[Data]\r\nFile0=" + data() +
                                                      "\r\nFile1=" + dir.File("none.csv") + "\r\n");
        auto form = Open(kFile);
        if (std::string_view(c.what) != "start") {
            ClickTab(*form, 0);
            Select(*form, 2);
        }
        c.path(data(), *form);
        EXPECT_EQ(errors.size(), c.error ? 1 : 0) << errors.join(u'\n').toStdString();
        EXPECT_EQ(SelectedName(*form), c.selected);
        ExpectOnePage(*form);

        // A page that could not be read offers nothing to edit, delete or copy.
        if (c.selected.isEmpty()) {
            int dialogs = 0;
            SetTForm3Answer([&](TForm3&) { ++dialogs; });
            form->mnuEdit->trigger();
            form->mnuDelete->trigger();
            EXPECT_EQ(dialogs, 0);
            QGuiApplication::clipboard()->setText(QStringLiteral("before"));
            form->Button6Click();
            EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
            EXPECT_TRUE(form->Label1->text() == QStringLiteral("Tel"));
        }
        SetTForm3Answer({});
    }
}

// The last guard: a working list that does not hold the row's record of the page's key (as the
// header lines a failed read once left under the names) is never edited or deleted from.
TEST_F(PageTest, EditAndDeleteActOnlyOnTheRowsRecordOfThePagesKey) {
    auto form = Open(kFile);
    ClickTab(*form, 0);
    Select(*form, 1);
    const struct {
        const char* what;
        const char* line;
    } cases[] = {
        {"another key", "0,A2,2,,,,m"},
        {"another name", "あ,取引先,2,,,,m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LineList stray;
        stray.push_back(form->ListBox2[0]);
        stray.push_back(test::Cp932(c.line));
        form->ListBox2 = std::move(stray);
        int dialogs = 0;
        SetTForm3Answer([&](TForm3& dialog) {
            ++dialogs;
            QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        });
        form->mnuEdit->trigger();
        form->mnuDelete->trigger();
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(test::ReadBytes(data()), kFile);
    }
}

// Once the file can be read, the page is set up as at start: header, captions, buttons.
TEST_F(PageTest, AFileThatBecomesReadableIsSetUpAsAtStart) {
    const std::string kana =
        test::FileOf({"0,x,電話,FAX,メール,携帯,メモ", "0,取引先", "あ,A1,1", "う,U1,2", "1,G1,3"});
    const std::string custom = test::FileOf(
        {"0,,Tel,Fax,Mail,携帯,Memo", "0,G", "0,", "0,", "0,", "0,", "0,Six", "6,S1,1", "1,G1,2"});
    for (const std::string& file : {kana, custom}) {
        errors.clear();
        std::filesystem::remove_all(data());
        auto form = std::make_unique<TForm1>();
        form->show();
        ASSERT_EQ(errors.size(), 1);
        for (QPushButton* button : {form->Button1, form->Button3, form->Button5}) {
            EXPECT_FALSE(button->isVisibleTo(form.get()));
        }
        EXPECT_TRUE(form->Edit1->text().isEmpty());

        test::WriteBytes(data(), file);
        Guarded([&form] { form->DataFileChanged(); });
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(TabNo, 10);
        EXPECT_EQ(Names(*form), QStringList{"G1"});
        ExpectOnePage(*form);
        if (file == kana) {
            EXPECT_EQ(form->Label1->text(), QStringLiteral("電話"));
            EXPECT_EQ(form->TabControl1->tabText(10), QStringLiteral("取引先"));
            ClickTab(*form, 0);
            EXPECT_EQ(form->Button3->text(), QStringLiteral("う"));
            form->Button3Click();
            EXPECT_EQ(Names(*form), QStringList{"U1"});
        } else {
            EXPECT_EQ(form->TabControl1->tabText(0), QStringLiteral("Six"));
            ClickTab(*form, 0);
            EXPECT_FALSE(form->Button1->isVisibleTo(form.get()));
            EXPECT_EQ(Names(*form), QStringList{"S1"});
        }
        ExpectOnePage(*form);
    }
}

// The chosen record is found by its bytes in the page read when the dialog closes.
TEST_F(PageTest, ASearchHitIsTheRecordChosenEvenWhenTheFileChangedMeanwhile) {
    const struct {
        const char* what;
        std::string changed;
        QString selected;
        bool gone;
    } cases[] = {
        {"a line added above", test::FileOf({"あ,A0,0", "あ,A1,1", "あ,A2,2,,,,m", "あ,A3,3"}),
         "A2", false},
        {"the record removed", test::FileOf({"あ,A1,1", "あ,A3,3"}), "A1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        auto form = Open(kFile);
        SetSearchAnswer([&](SearchDialog& dialog) {
            dialog.Query->insert(QStringLiteral("A2"));
            test::WriteBytes(data(), c.changed);
            QTest::keyClick(dialog.Query, Qt::Key_Return);
        });
        form->mnuSearch->trigger();
        EXPECT_EQ(errors.size(), c.gone ? 1 : 0);
        EXPECT_EQ(SelectedName(*form), c.selected);
        ExpectOnePage(*form);
    }
}

// The page of the change shows, with the record acted on selected: an add selects the new
// record, and undo and redo show a change made on another page.
TEST_F(PageTest, AddUndoAndRedoShowTheRecordTheyChanged) {
    auto form = Open(kFile);
    ClickTab(*form, 0);
    Select(*form, 2);
    SetTForm3Answer([](TForm3& dialog) {
        dialog.Edit0->setText(QStringLiteral("A0"));
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    form->mnuAdd->trigger();
    EXPECT_EQ(SelectedName(*form), QStringLiteral("A0"));
    ExpectOnePage(*form);

    Select(*form, 2);
    SetTForm3Answer([](TForm3& dialog) { QTest::mouseClick(dialog.Button1, Qt::LeftButton); });
    form->mnuDelete->trigger();  // A2
    ClickTab(*form, 1);
    ASSERT_TRUE(Names(*form).isEmpty());

    const struct {
        QAction* TForm1::*command;
        QString selected;
    } steps[] = {
        {&TForm1::mnuUndo, "A2"},  // put back
        {&TForm1::mnuRedo, "A3"},  // taken out again: the next record takes its place
        {&TForm1::mnuUndo, "A2"}, {&TForm1::mnuUndo, "A1"},  // the added A0 taken out
        {&TForm1::mnuRedo, "A0"},
    };
    for (const auto& step : steps) {
        ClickTab(*form, 1);
        ((*form).*step.command)->trigger();
        EXPECT_EQ(TabNo, 0);
        EXPECT_EQ(CurrentKey, test::Cp932("あ"));
        EXPECT_EQ(SelectedName(*form), step.selected);
        ExpectOnePage(*form);
    }
    EXPECT_TRUE(errors.isEmpty());
}

}  // namespace
}  // namespace kanadex
