#include "main_window/tform1.h"

#include "data_window.h"
#include "editing/tform3.h"
#include "main_window/data_file_watcher.h"
#include "main_window/page_state.h"
#include "platform/backup_copy.h"
#include "ui/question_box.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace kanadex {
namespace {

const std::string kFile = test::FileOf(
    {"0,x,Tel,Fax,Mail,携帯,Memo", "0,取引先", "く,K1,1", "く,K2,2", "く,K3,3", "1,G1"});

class ReloadTest : public test::DataWindowTest {
protected:
    // The window on the kana page く (row か, third column) with the third name selected.
    std::unique_ptr<TForm1> OpenOnPageKu() {
        auto form = Open(kFile);
        ClickTab(*form, 1);
        form->Button3Click();
        form->ListBox1->setCurrentRow(2);
        form->ListBox1Click();
        return form;
    }

    // Waits until the notices of the last change to the file have been looked at.
    static void WaitUntilSettled(TForm1& form) {
        auto* watcher = form.DataWatcher->findChild<QFileSystemWatcher*>();
        QSignalSpy file(watcher, &QFileSystemWatcher::fileChanged);
        QSignalSpy folder(watcher, &QFileSystemWatcher::directoryChanged);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !file.isEmpty() || !folder.isEmpty(); }));
        auto* settle = form.DataWatcher->findChild<QTimer*>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !settle->isActive(); }));
    }

    void ExpectPageKuAt(const TForm1& form, int row, const QStringList& names) {
        EXPECT_EQ(TabNo, 1);
        EXPECT_EQ(ColNo, 2);
        EXPECT_EQ(CurrentKey, test::Cp932("く"));
        EXPECT_EQ(Names(form), names);
        EXPECT_EQ(SelIndex, row);
        EXPECT_EQ(form.ListBox1->currentRow(), names.isEmpty() ? -1 : row);
    }
};

TEST_F(ReloadTest, AnotherProgramsRewriteOrRenameOverIsShownOnTheSamePage) {
    const struct {
        const char* what;
        bool renameOver;
        std::string file;
        QStringList names;
        int row;
        const char* label;
    } kCases[] = {
        {"rewrite, longer list",
         false,
         test::FileOf({"0,x,電話,Fax,Mail,携帯,Memo", "く,K0", "く,K1", "く,K2", "く,K3"}),
         {"K0", "K1", "K2", "K3"},
         2,
         "電話"},
        {"rename over, shorter list",
         true,
         test::FileOf({"0,x,TEL,Fax,Mail,携帯,Memo", "く,K1,11"}),
         {"K1"},
         0,
         "TEL"},
        {"rename over, empty list", true, test::FileOf({"0,x,T,Fax,Mail,携帯,Memo"}), {}, 0, "T"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        auto form = OpenOnPageKu();
        if (c.renameOver) {
            test::WriteBytes(dir.File("tel.csv.new"), c.file);
            ASSERT_EQ(std::rename(dir.File("tel.csv.new").c_str(), data().c_str()), 0);
        } else {
            test::WriteBytes(data(), c.file);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return Names(*form) == c.names; }));
        ExpectPageKuAt(*form, c.row, c.names);
        EXPECT_EQ(form->Label1->text(), QString::fromUtf8(c.label));

        // The watch goes on after a file was renamed over.
        test::WriteBytes(data(), kFile);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Names(*form).size() == 3; }));
    }
    EXPECT_TRUE(errors.isEmpty());
}

// The selection stays with the record the person chose, found by its bytes, wherever another
// program moved it; only a record that is gone leaves the selection at its place in the list.
TEST_F(ReloadTest, TheSelectionFollowsTheSelectedRecordNotItsRow) {
    const struct {
        const char* what;
        std::string file;
        int row;
        const char* detail;
    } kCases[] = {
        {"a line added above", test::FileOf({"く,K0,0", "く,K1,1", "く,K2,2", "く,K3,3"}), 3, "3"},
        {"lines above removed", test::FileOf({"く,K3,3", "く,K4,4"}), 0, "3"},
        {"it moved to the top", test::FileOf({"く,K3,3", "く,K1,1", "く,K2,2", "く,K4,4"}), 0,
         "3"},
        {"it changed", test::FileOf({"く,K1,1", "く,K2,2", "く,K3,33", "く,K4,4"}), 2, "33"},
        {"it went, fewer rows", test::FileOf({"く,K1,1", "く,K2,2"}), 1, "2"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        auto form = OpenOnPageKu();
        form->ListBox1->setToolTip({});
        test::WriteBytes(data(), c.file);
        // Every new file lists other than three names.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->ListBox1->count() != 3; }));
        EXPECT_EQ(SelIndex, c.row);
        EXPECT_EQ(form->ListBox1->currentRow(), c.row);
        EXPECT_EQ(form->Edit1->text(), QString::fromUtf8(c.detail));
        EXPECT_EQ(form->ListBox1->toolTip(), form->ListBox1->text(c.row));
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ReloadTest, ASwitchBetweenKanaAndCustomTabsSetsThePageUpAnew) {
    auto form = OpenOnPageKu();
    test::WriteBytes(data(), test::FileOf({"0,,A,B,C,D,E", "0,G", "1,One"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return CustomTabs; }));
    EXPECT_EQ(TabNo, 10);
    EXPECT_EQ(Names(*form), QStringList{"One"});
    EXPECT_EQ(form->TabControl1->tabText(0), QString());
}

TEST_F(ReloadTest, TheProgramsOwnSaveDoesNotReload) {
    auto form = OpenOnPageKu();
    QSignalSpy changed(form->DataWatcher, &DataFileWatcher::changed);
    SetTForm3Answer([](TForm3& d) {
        d.Edit1->setText(QStringLiteral("33"));
        QTest::mouseClick(d.Button1, Qt::LeftButton);
    });
    form->mnuEdit->trigger();
    WaitUntilSettled(*form);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(form->mnuUndo->isEnabled());  // a reload would have dropped it
}

TEST_F(ReloadTest, WaitsWhileTheEditDialogIsOpen) {
    auto form = OpenOnPageKu();
    QSignalSpy changed(form->DataWatcher, &DataFileWatcher::changed);
    const std::string external = test::FileOf({"0,x,Tel", "く,K1", "く,K2", "く,K3", "く,K4"});
    bool reloadedWhileOpen = true;
    SetTForm3Answer([&](TForm3& d) {
        test::WriteBytes(data(), external);
        ASSERT_TRUE(changed.wait());
        reloadedWhileOpen = Names(*form).size() != 3;
        QTest::mouseClick(d.Button2, Qt::LeftButton);
    });
    form->mnuEdit->trigger();
    EXPECT_FALSE(reloadedWhileOpen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Names(*form).size() == 4; }));
    ExpectPageKuAt(*form, 2, {"K1", "K2", "K3", "K4"});
    EXPECT_EQ(test::ReadBytes(data()), external);
}

TEST_F(ReloadTest, AFileThatDisappearsSaysNothingAndIsShownWhenItIsBack) {
    auto form = OpenOnPageKu();
    std::remove(data().c_str());
    WaitUntilSettled(*form);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(Names(*form), QStringList({"K1", "K2", "K3"}));

    test::WriteBytes(data(), test::FileOf({"く,K9"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Names(*form) == QStringList{"K9"}; }));
    EXPECT_TRUE(errors.isEmpty());
}

// A save that wrote the file in place was cut short: the file is torn and its old content is in
// the cache folder. The window offers the copy back before it reads the file; "いいえ" leaves
// file and copy, "はい" puts the old content back, and a whole file is asked nothing.
TEST_F(ReloadTest, ATornFileIsOfferedItsLeftoverCopyBack) {
    ::setenv("XDG_CACHE_HOME", dir.File("cache").c_str(), 1);
    const std::string torn = kFile.substr(0, 20) + "half of the new";
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restored" : "kept");
        test::WriteBytes(data(), kFile);
        const BackupCopy copy(data(), kFile, "the new content");  // never removed
        test::WriteBytes(data(), torn);
        QStringList questions;
        SetQuestionBoxHandler([&](const QString& text) {
            questions << text;
            return restore;
        });
        const auto form = std::make_unique<TForm1>();
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].contains(QString::fromStdString(data())))
            << questions[0].toStdString();
        EXPECT_TRUE(questions[0].contains(QString::fromStdString(copy.path())));
        EXPECT_EQ(test::ReadBytes(data()), restore ? kFile : torn);
        // The first page shows the file as it is after the answer, not as it was before.
        EXPECT_EQ(Names(*form), restore ? QStringList{"G1"} : QStringList{});
        const std::vector<LeftoverCopy> left = LeftoverCopies(data());
        EXPECT_EQ(std::count_if(left.begin(), left.end(),
                                [](const LeftoverCopy& c) { return !c.fileIsWhole; }),
                  restore ? 0 : 1);
    }
    QStringList questions;
    SetQuestionBoxHandler([&](const QString& text) {
        questions << text;
        return true;
    });
    const auto form = std::make_unique<TForm1>();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(LeftoverCopies(data()).empty());
    EXPECT_TRUE(errors.isEmpty());
    SetQuestionBoxHandler({});
    ::unsetenv("XDG_CACHE_HOME");
}

// A data file saved as UTF-8: the window says so and offers to convert it. Declined, nothing is
// written to it, and the offer comes again with the next load; accepted, the page shows it.
TEST_F(ReloadTest, AUtf8DataFileIsOfferedConversion) {
    const std::string utf8 =
        "\xEF\xBB\xBF"
        "0,x,電話\n1,山田,03\n";
    QStringList questions;
    bool convert = false;
    SetQuestionBoxHandler([&](const QString& text) {
        questions << text;
        return convert;
    });
    auto form = Open(utf8);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(
        questions[0].startsWith(QString::fromStdString(data()) +
                                QStringLiteral(" は UTF-8 (BOM 付き) で保存されています。")))
        << questions[0].toStdString();
    SetTForm3Answer([](TForm3& dialog) {
        dialog.Edit0->setText(QStringLiteral("B"));
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    form->mnuAdd->trigger();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(test::ReadBytes(data()), utf8);

    convert = true;
    form->smnu0->trigger();
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(test::ReadBytes(data()), test::FileOf({"0,x,電話", "1,山田,03"}));
    EXPECT_EQ(test::ReadBytes(data() + ".utf8"), utf8);
    EXPECT_EQ(Names(*form), QStringList{QStringLiteral("山田")});
    SetQuestionBoxHandler({});
}

// The stat that catches what sends no notice runs only while someone can see the window.
TEST_F(ReloadTest, LooksAtTheFileOnItsOwnOnlyWhileTheWindowIsShown) {
    auto form = Open(kFile);
    QTimer* poll = nullptr;
    for (QTimer* timer : form->DataWatcher->findChildren<QTimer*>()) {
        if (!timer->isSingleShot()) {
            poll = timer;
        }
    }
    ASSERT_NE(poll, nullptr);
    EXPECT_TRUE(poll->isActive());
    form->hide();
    EXPECT_FALSE(poll->isActive());
    form->show();
    EXPECT_TRUE(poll->isActive());
}

// The window follows what the file's name leads to, however the name came to lead there.
TEST_F(ReloadTest, FollowsTheFileThroughAFolderSwapAComebackASymlinkAndASilentChange) {
    namespace fs = std::filesystem;
    const std::string folder = dir.File("d");
    const std::string file = folder + "/tel.csv";
    const struct {
        const char* what;
        std::function<void(TForm1&)> change;
    } cases[] = {
        {"folder replaced",
         [&](TForm1&) {
             fs::rename(folder, folder + ".old");
             fs::create_directory(folder);
         }},
        {"folder removed and back",
         [&](TForm1& form) {
             fs::remove_all(folder);
             WaitUntilSettled(form);
             fs::create_directory(folder);
         }},
        {"symlink pointed elsewhere",
         [&](TForm1& form) {
             test::WriteBytes(dir.File("b.csv"), test::FileOf({"く,B1"}));
             fs::create_symlink(dir.File("b.csv"), file + ".new");
             fs::rename(file + ".new", file);
             ASSERT_TRUE(QTest::qWaitFor([&] { return Names(form) == QStringList{"B1"}; }));
         }},
        {"changed where no notice comes from",
         [&](TForm1& form) {
             auto* watcher = form.DataWatcher->findChild<QFileSystemWatcher*>();
             watcher->removePaths(watcher->files() + watcher->directories());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::remove_all(folder + ".old");
        fs::create_directory(folder);
        test::WriteBytes(dir.File("kanadex.INI"), "[Data]\r\nFile0=" + file + "\r\n");
        if (std::string_view(c.what).starts_with("symlink")) {
            test::WriteBytes(dir.File("a.csv"), kFile);
            fs::remove(dir.File("b.csv"));
            fs::create_symlink(dir.File("a.csv"), file);
        } else {
            test::WriteBytes(file, kFile);
        }
        TForm1 form;
        form.show();
        ClickTab(form, 1);
        form.Button3Click();
        ASSERT_EQ(Names(form), QStringList({"K1", "K2", "K3"}));

        c.change(form);
        // Written in place, as an editor that keeps the file does.
        QFile data(QString::fromStdString(file));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly | QIODevice::Truncate));
        data.write(test::FileOf({"く,K9"}).c_str());
        data.close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Names(form) == QStringList{"K9"}; }));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }
}

}  // namespace
}  // namespace kanadex
