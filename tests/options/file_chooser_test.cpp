/*
 * Checks the file chooser, a QFileDialog whose name field also takes patterns, and ChooseFile,
 * which shows it as a modal dialog and gives the typed path or nothing. The tests find the
 * dialog's inner widgets by Qt's own object names, type into the name field, press Return and
 * compare the listing. That works only with Qt's own dialog, not with a native one. The listing is
 * filled in the background, so it is waited for through Listed and not read at once.
 */
#include "options/file_chooser.h"

#include "support/temp_dir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

namespace kanadex {
namespace {

// Each test gets a fresh folder with two .csv files, two .txt files and the folder sub, so a
// pattern can pick by the start, the ending or a single character of a name. The folder stays in
// the listing whatever the pattern is.
class FileChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"tel.csv", "train.csv", "notes.txt", "tel2.txt"}) {
            test::WriteBytes(dir.File(name), "x");
        }
        QDir().mkdir(QString::fromStdString(dir.File("sub")));
    }

    QString Dir() const { return QString::fromStdString(dir.path()); }

    // Gives null when the dialog has no child of this name, as with a native dialog; the callers
    // use the result unchecked.
    static QLineEdit* NameField(QFileDialog& chooser) {
        return chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    }

    // Replaces the whole text, the preset pattern included, and presses Return, which either
    // applies a pattern or chooses a file.
    static void Enter(QFileDialog& chooser, const QString& typed) {
        NameField(chooser)->setText(typed);
        QTest::keyClick(NameField(chooser), Qt::Key_Return);
    }

    // The names the listing shows, sorted, once it shows the expected ones or has had time to;
    // the folder is read and filtered in the background.
    static QStringList Listed(QFileDialog& chooser, const QStringList& expected) {
        auto* view = chooser.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        QStringList names;
        // The result of the wait is dropped on purpose. When time runs out, names holds the last
        // listing read, and the caller's comparison then shows how it differs.
        static_cast<void>(QTest::qWaitFor([&] {
            names.clear();
            // The model is a tree, so the rows are counted under the folder the view shows and not
            // at the top of the model.
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row) {
                names << view->model()->index(row, 0, root).data().toString();
            }
            names.sort();
            return names == expected;
        }));
        return names;
    }

    test::TempDir dir;
};

TEST_F(FileChooserTest, OneDescribedTypeAndThePresetPatternInTheNameField) {
    // The three values are the pattern, the folder to open in and whether programs alone are
    // listed. Here no folder is given.
    FileChooser chooser(nullptr, {QStringLiteral("*.exe"), {}, false});
    chooser.show();
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("ﾌｧｲﾙ選択"));
    EXPECT_TRUE(chooser.testOption(QFileDialog::DontUseNativeDialog));
    // AnyFile lets a name be chosen that does not exist yet, which ChooseFile relies on.
    EXPECT_EQ(chooser.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(chooser.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(NameField(chooser)->text(), QStringLiteral("*.exe"));
    auto* types = chooser.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_EQ(types->count(), 1);
    EXPECT_EQ(types->itemText(0), QStringLiteral("指定ﾌｧｲﾙ"));
}

TEST_F(FileChooserTest, PatternsInTheNameFieldNarrowTheListing) {
    FileChooser chooser(nullptr, {QStringLiteral("*.csv"), {}, false});
    chooser.setDirectory(Dir());
    chooser.show();
    const QStringList csv = {"sub", "tel.csv", "train.csv"};
    EXPECT_EQ(Listed(chooser, csv), csv);

    // tel* names no ending and so takes both tel.csv and tel2.txt. In t?ain.* the question mark
    // stands for exactly one character, the r of train.csv.
    const struct {
        const char* typed;
        QStringList listed;
    } cases[] = {
        {"*.txt", {"notes.txt", "sub", "tel2.txt"}},
        {"tel*", {"sub", "tel.csv", "tel2.txt"}},
        {"t?ain.*", {"sub", "train.csv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Enter(chooser, QString::fromUtf8(c.typed));
        EXPECT_TRUE(chooser.isVisible()) << "a pattern chooses no file";
        EXPECT_EQ(chooser.pattern(), QString::fromUtf8(c.typed));
        EXPECT_EQ(Listed(chooser, c.listed), c.listed);
    }
}

TEST_F(FileChooserTest, PatternWithAFolderOpensThatFolder) {
    QDir(Dir()).mkdir(QStringLiteral("other"));
    FileChooser chooser(nullptr, {QStringLiteral("*.csv"), {}, false});
    chooser.show();
    // The text is split at its last slash: the part before it becomes the folder shown, the rest
    // the new pattern.
    Enter(chooser, Dir() + QStringLiteral("/*.txt"));
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_EQ(chooser.directory().absolutePath(), Dir());
    EXPECT_EQ(chooser.pattern(), QStringLiteral("*.txt"));
}

TEST_F(FileChooserTest, ChooseFileGivesTheTypedFullPathOrNothingWhenCancelled) {
    const struct {
        std::function<void(QFileDialog&)> answer;
        std::optional<QString> chosen;
    } cases[] = {
        {[](QFileDialog& chooser) { chooser.reject(); }, std::nullopt},
        {[](QFileDialog& chooser) { QTest::keyClick(&chooser, Qt::Key_Escape); }, std::nullopt},
        // The file need not exist, nor its folder.
        {[](QFileDialog& chooser) { Enter(chooser, QStringLiteral("/no such/dir;x/新しい.csv")); },
         QStringLiteral("/no such/dir;x/新しい.csv")},
        {[this](QFileDialog& chooser) { Enter(chooser, Dir() + QStringLiteral("/tel.csv")); },
         Dir() + QStringLiteral("/tel.csv")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.value_or(QStringLiteral("cancelled")).toStdString());
        QString shownPattern;
        // Set up before ChooseFile, which does not return until the chooser is closed. The timer
        // fires inside the chooser's own event loop and acts there.
        QTimer::singleShot(0, [&] {
            auto* chooser = qobject_cast<FileChooser*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            shownPattern = NameField(*chooser)->text();
            c.answer(*chooser);
            // A chooser left open would keep ChooseFile from ever returning, so it is closed here
            // and the failure noted.
            if (chooser->isVisible()) {
                ADD_FAILURE() << "the chooser stayed open";
                chooser->reject();
            }
        });
        EXPECT_EQ(ChooseFile(nullptr, {QStringLiteral("*.csv"), {}, false}), c.chosen);
        EXPECT_EQ(shownPattern, QStringLiteral("*.csv"));
    }
}

// The editor's chooser: opens in the folder given, lists the programs there (and folders), and
// shows the details with the size and date columns wide enough to read.
TEST_F(FileChooserTest, ProgramsOnlyListsWhatCanRunInTheFolderGiven) {
    const std::string program = dir.File("editor");
    test::WriteBytes(program, "#!/bin/sh\n");
    // With execute permission editor counts as a program; the four plain files from SetUp must
    // stay out of the listing.
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    FileChooser chooser(nullptr, {QStringLiteral("*"), Dir(), true});
    chooser.show();
    EXPECT_EQ(chooser.directory().absolutePath(), Dir());
    EXPECT_EQ(NameField(chooser)->text(), QStringLiteral("*"));
    const QStringList programs = {"editor", "sub"};
    EXPECT_EQ(Listed(chooser, programs), programs);
    auto* details = chooser.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(chooser.viewMode(), QFileDialog::Detail);
    // Starts at 1 because column 0 holds the file name, which is not sized to its contents by this
    // rule.
    for (int column = 1; column < details->header()->count(); ++column) {
        EXPECT_EQ(details->header()->sectionResizeMode(column), QHeaderView::ResizeToContents)
            << column;
    }
}

}  // namespace
}  // namespace kanadex
