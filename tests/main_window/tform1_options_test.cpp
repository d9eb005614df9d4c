/*
 * Drives the main window's settings dialog and its edit command through the real menu actions,
 * with the file chooser, error box and program starter replaced by handlers that answer from, or
 * record into, the fixture. OK takes effect in memory at once, but the file in use changes only
 * when its menu entry loads it again. The tests therefore compare DataFiles, CurrentFile and the
 * recorded starts separately.
 */
#include "main_window/tform1.h"

#include "main_window/page_state.h"
#include "options/file_chooser.h"
#include "options/outside_programs.h"
#include "options/tform2.h"
#include "settings/rw_ini.h"
#include "support/temp_dir.h"
#include "ui/cp932_text.h"
#include "ui/error_box.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kanadex {
namespace {

struct Start {
    QString program;
    QStringList arguments;
};

class OptionsCommandsTest : public ::testing::Test {
protected:
    // The settings location, the data files and the handlers are in place before TForm1 is
    // constructed, so whatever it loads or reports goes to the test's own directory and lists.
    void SetUp() override {
        SetSettingsLocation({dir.File("kanadex.INI"), dir.path() + "/"});
        for (const char* name : {"tel.csv", "train.csv", "other.csv"}) {
            test::WriteBytes(dir.File(name), "1,A\r\n");
        }
        SetErrorBoxHandler([this](const QString& text) { errors << text; });
        // The answer is read at each call, so a test can change it between two button clicks;
        // until one sets it, the chooser returns no file.
        SetFileChooserHandler([this](const ChooserStart&) { return answer; });
        SetProgramStarter([this](const QString& program, const QStringList& arguments) {
            starts.push_back({program, arguments});
            return true;
        });
        form = std::make_unique<TForm1>();
        form->show();
    }
    // The handlers capture this, so they are taken out before the fixture and its lists are
    // destroyed.
    void TearDown() override {
        SetErrorBoxHandler({});
        SetFileChooserHandler({});
        SetProgramStarter({});
    }

    // Opens the settings dialog from the menu and lets act work it; act must close it.
    void Settings(const std::function<void(TForm2&)>& act) {
        bool reached = false;
        // Queued before the trigger, because trigger returns only after the modal dialog has
        // closed; the timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TForm2*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            reached = true;
            act(*dialog);
            // A dialog left open would keep trigger from returning and hang the run, so it is
            // reported and then rejected.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog->reject();
            }
        });
        form->pmnu0->trigger();
        EXPECT_TRUE(reached);
    }

    QStringList MenuCaptions() const {
        return {form->smnu0->text(), form->smnu1->text(), form->smnu2->text(), form->smnu3->text()};
    }

    // Declared before form, so the directory outlives the window that uses its files.
    test::TempDir dir;
    std::unique_ptr<TForm1> form;
    QStringList errors;
    std::optional<QString> answer;
    std::vector<Start> starts;
};

TEST_F(OptionsCommandsTest, DialogStandsBesideTheMainWindow) {
    form->move(150, 90);
    QPoint shownAt;
    Settings([&](TForm2& dialog) {
        shownAt = dialog.pos();
        dialog.reject();
    });
    // 20 pixels to the right of the window's x of 150, at the same height.
    EXPECT_EQ(shownAt, QPoint(170, 90));
}

TEST_F(OptionsCommandsTest, OkRenamesTheMenuEntriesButLeavesThePageAndTheSettingsFile) {
    const std::string fileInUse = CurrentFile;
    const QString caption = form->windowTitle();
    Settings([&](TForm2& dialog) {
        dialog.Edit1->setText(QStringLiteral("家族"));
        dialog.Edit3->clear();
        answer = QString::fromStdString(dir.File("other.csv"));
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        QTest::mouseClick(dialog.Button6, Qt::LeftButton);
    });
    // The cleared third name stays an empty caption and gets no default back.
    EXPECT_EQ(MenuCaptions(), QStringList({"家族", "会社用", "", "時刻表２"}));
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_EQ(CurrentFile, fileInUse);
    EXPECT_EQ(DataFiles[0], dir.File("other.csv"));
    // SetUp never writes this file, so its presence would mean that OK had saved the settings.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.File("kanadex.INI"))));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(OptionsCommandsTest, CancelAndEscChangeNothingAndTheNextOpeningShowsTheOldSettings) {
    const struct {
        const char* how;
        void (*close)(TForm2&);
    } cases[] = {
        {"Cancel", [](TForm2& d) { QTest::mouseClick(d.Button7, Qt::LeftButton); }},
        {"Esc", [](TForm2& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    // Both cases run on the same window, so the second also relies on the first having changed
    // nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Settings([&](TForm2& dialog) {
            answer = QStringLiteral("/mnt/new.csv");
            QTest::mouseClick(dialog.Button2, Qt::LeftButton);
            QTest::mouseClick(dialog.Button5, Qt::LeftButton);
            dialog.Edit2->setText(QStringLiteral("changed"));
            c.close(dialog);
        });
        EXPECT_EQ(MenuCaptions(), QStringList({"自宅用", "会社用", "時刻表１", "時刻表２"}));
        EXPECT_EQ(DataFiles[1], dir.File("tel.csv"));
        EXPECT_EQ(EditorPath, "notepad.exe");

        QStringList shown;
        Settings([&](TForm2& dialog) {
            shown = {dialog.Edit2->text(), dialog.Panel2->text(), dialog.Panel5->text()};
            dialog.reject();
        });
        // The panel shows only the file name, while DataFiles[1] holds the full path.
        EXPECT_EQ(shown, QStringList({"会社用", "tel.csv", "notepad.exe"}));
    }
}

TEST_F(OptionsCommandsTest, EditCommandStartsTheEditorOnTheFileInUseEveryTime) {
    form->pmnu2->trigger();
    form->pmnu2->trigger();
    ASSERT_EQ(starts.size(), 2u);
    for (const Start& start : starts) {
        EXPECT_EQ(start.program, QStringLiteral("notepad.exe"));
        EXPECT_EQ(start.arguments, QStringList{QString::fromStdString(dir.File("tel.csv"))});
    }
}

TEST_F(OptionsCommandsTest, EditCommandHandsARelativeDataFileOnAsTheFileBesideTheProgram) {
    DataFiles[0] = "other.csv";  // as a hand-edited settings file may name it
    // The entry has to be triggered for the changed DataFiles[0] to become the file in use; the
    // editor then gets the full path under the test's directory.
    form->smnu0->trigger();
    form->pmnu2->trigger();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].arguments, QStringList{QString::fromStdString(dir.File("other.csv"))});
}

TEST_F(OptionsCommandsTest, NewEditorServesTheNextEditCommandANewFileWaitsForTheNextLoad) {
    // A chosen program is there; the blank in its path is no place to split it.
    std::filesystem::create_directory(dir.File("my editor"));
    const QString editor = QString::fromStdString(dir.File("my editor/ed"));
    test::WriteBytes(dir.File("my editor/ed"), "#!/bin/sh\n");
    Settings([&](TForm2& dialog) {
        answer = editor;
        QTest::mouseClick(dialog.Button5, Qt::LeftButton);
        answer = QString::fromStdString(dir.File("other.csv"));
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        QTest::mouseClick(dialog.Button6, Qt::LeftButton);
    });
    // The first start already uses the new editor but still opens tel.csv; only after smnu0 loads
    // the entry again does the second start get other.csv.
    form->pmnu2->trigger();
    form->smnu0->trigger();
    form->pmnu2->trigger();

    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].program, editor);
    EXPECT_EQ(starts[0].arguments, QStringList{QString::fromStdString(dir.File("tel.csv"))});
    EXPECT_EQ(starts[1].arguments, QStringList{QString::fromStdString(dir.File("other.csv"))});
}

}  // namespace
}  // namespace kanadex
