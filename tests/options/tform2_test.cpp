/*
 * Works the settings dialog through its widgets and compares the globals that hold the settings.
 * Opening copies the stored paths into NewDataFiles and NewEditorPath; the chooser buttons change
 * those copies and the panels, and OK takes them over into DataFiles and EditorPath together with
 * the edited DataNames. Cancel and Esc leave the settings as they were. The fixture answers the
 * file chooser with answer and notes how it was started. Settings are stored as CP932 while the
 * widgets hold Unicode, so text that cannot be stored is refused with an error box.
 */
#include "options/tform2.h"

#include "options/about.h"
#include "options/file_chooser.h"
#include "options/mail_hp.h"
#include "options/outside_programs.h"
#include "readings/name_readings.h"
#include "settings/rw_ini.h"
#include "support/cp932.h"
#include "support/temp_dir.h"
#include "ui/cp932_text.h"
#include "ui/error_box.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kanadex {
namespace {

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set anew for each test, because OK writes to these globals. The last path has no folder,
        // unlike the other three.
        DataFiles = {"/home/u/tel.csv", "/home/u/work.csv", "/srv/train.csv", "train.csv"};
        DataNames = {test::Cp932("自宅用"), test::Cp932("会社用"), test::Cp932("時刻表１"),
                     test::Cp932("時刻表２")};
        EditorPath = "notepad.exe";
        SetErrorBoxHandler([this](const QString& text) { errors << text; });
        // Reads answer at the moment a chooser is asked for, so a test sets it before clicking a
        // button and can change it between clicks.
        SetFileChooserHandler([this](const ChooserStart& start) {
            patterns << start.pattern;
            folders << start.folder;
            programsOnly << start.programsOnly;
            return answer;
        });
    }
    // The first two handlers refer to this fixture, and the desktop opener set by some tests
    // refers to a list local to the test, so none of them may outlive the test.
    void TearDown() override {
        SetErrorBoxHandler({});
        SetFileChooserHandler({});
        SetDesktopOpener({});
    }

    std::unique_ptr<TForm2> Open() {
        auto form = std::make_unique<TForm2>();
        form->show();
        form->activateWindow();
        // Focus and key events depend on the window being active, so the form is handed out only
        // after the wait for that. EXPECT is used because ASSERT cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    // The texts of the five rows, the data files at 0 to 3 and the editor at 4, so a test can show
    // that one row changed and the others did not.
    static QStringList Panels(const TForm2& form) {
        return {form.Panel1->text(), form.Panel2->text(), form.Panel3->text(), form.Panel4->text(),
                form.Panel5->text()};
    }

    QStringList errors;
    QStringList patterns;
    QStringList folders;
    QList<bool> programsOnly;
    std::optional<QString> answer;  // what the chooser gives; nothing is a cancel
};

TEST_F(SettingsDialogTest, OpeningShowsNamesAndTheFileNamePartsOfThePaths) {
    // What follows the last slash is shown, so a path that ends in a slash shows nothing. A
    // backslash does not separate, and C:\Data\tel.csv stays whole. The second byte of ソ in CP932
    // equals the backslash, so this name would be cut in two if the bytes were searched for one.
    const struct {
        const char* path;  // UTF-8, stored as CP932
        const char* shown;
    } cases[] = {
        {"/home/u/tel.csv", "tel.csv"},
        {"tel.csv", "tel.csv"},
        {"", ""},
        {"/home/u/", ""},
        {"/データ/表/住所表.csv", "住所表.csv"},
        {"/ソフト/ソ.csv", "ソ.csv"},
        {"C:\\Data\\tel.csv", "C:\\Data\\tel.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The same path goes into a data file row and the editor row, as both follow the same
        // rule.
        DataFiles[2] = test::Cp932(c.path);
        EditorPath = test::Cp932(c.path);
        auto form = Open();
        EXPECT_EQ(form->Panel3->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(form->Panel5->text(), QString::fromUtf8(c.shown));
        // The panel shows only the name, but the copy has to keep the full path, since OK stores
        // the copy.
        EXPECT_EQ(NewDataFiles[2], DataFiles[2]);
        EXPECT_EQ(NewEditorPath, EditorPath);
    }
    auto form = Open();
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("自宅用"));
    EXPECT_EQ(form->Edit4->text(), QStringLiteral("時刻表２"));
    EXPECT_EQ(form->Panel1->text(), QStringLiteral("tel.csv"));
    EXPECT_EQ(form->Panel4->text(), QStringLiteral("train.csv"));
}

TEST_F(SettingsDialogTest, ChooserButtonsPresetTheirPatternAndReplaceOneRow) {
    auto form = Open();
    const struct {
        QPushButton* button;
        const char* pattern;
        int panel;
    } cases[] = {
        {form->Button1, "*.csv", 0}, {form->Button2, "*.csv", 1}, {form->Button3, "*.csv", 2},
        {form->Button4, "*.csv", 3}, {form->Button5, "*", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        patterns.clear();
        answer = QStringLiteral("/mnt/新しい フォルダ/選んだ%1.csv").arg(c.panel);
        // Taken again for each button, because the one form keeps the names chosen in the rows
        // before.
        const QStringList before = Panels(*form);
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(patterns, QStringList{QString::fromUtf8(c.pattern)});
        QStringList expected = before;
        expected[c.panel] = QStringLiteral("選んだ%1.csv").arg(c.panel);
        EXPECT_EQ(Panels(*form), expected);
        // The full path is stored in CP932 while the panel shows its last part. For panel 2 the
        // copy ends in /選んだ2.csv under its folder, and the panel reads 選んだ2.csv.
        const std::string stored = test::Cp932(answer->toStdString());
        EXPECT_EQ(c.panel < 4 ? NewDataFiles[c.panel] : NewEditorPath, stored);
    }
    EXPECT_TRUE(errors.isEmpty());
}

// Each chooser opens where its file is: a data file's folder, the editor's folder, or, for an
// editor named without one, where programs live; a folder that is not there gives the working
// folder. Only the editor's chooser lists programs alone.
TEST_F(SettingsDialogTest, ChoosersOpenInTheFolderOfTheirFile) {
    test::TempDir dir;
    DataFiles[0] = test::Cp932(dir.File("住所/tel.csv"));
    std::filesystem::create_directory(dir.File("住所"));
    DataFiles[1] = "/no such folder/work.csv";
    // An editor without a folder and one whose folder does not exist both lead to /usr/bin, while
    // /bin/sh leads to its own folder, /bin.
    const struct {
        const char* editor;
        QString folder;
    } editors[] = {
        {"notepad.exe", QStringLiteral("/usr/bin")},
        {"/bin/sh", QStringLiteral("/bin")},
        {"/no such folder/ed", QStringLiteral("/usr/bin")},
    };
    for (const auto& e : editors) {
        SCOPED_TRACE(e.editor);
        EditorPath = e.editor;
        // Opened again for each editor, because the dialog takes EditorPath over when it opens.
        auto form = Open();
        folders.clear();
        programsOnly.clear();
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QTest::mouseClick(form->Button5, Qt::LeftButton);
        // The second entry is empty because the folder of work.csv does not exist; the chooser is
        // then given no folder.
        const QStringList expected = {QString::fromStdString(dir.File("住所")), QString(),
                                      e.folder};
        EXPECT_EQ(folders, expected);
        EXPECT_EQ(programsOnly, (QList<bool>{false, false, true}));
    }
}

TEST_F(SettingsDialogTest, CancelledChooserKeepsTheRow) {
    auto form = Open();
    answer = QStringLiteral("/mnt/chosen.csv");
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    answer.reset();
    // The row already holds a newly chosen path. Cancelling must keep /mnt/chosen.csv and not go
    // back to the path the dialog opened with.
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QTest::mouseClick(form->Button5, Qt::LeftButton);
    EXPECT_EQ(form->Panel2->text(), QStringLiteral("chosen.csv"));
    EXPECT_EQ(NewDataFiles[1], "/mnt/chosen.csv");
    EXPECT_EQ(form->Panel5->text(), QStringLiteral("notepad.exe"));
    EXPECT_EQ(NewEditorPath, "notepad.exe");
}

TEST_F(SettingsDialogTest, PathTheSettingsFileCannotHoldIsRefusedAndTheOldOneStays) {
    auto form = Open();
    // CP932 has no ß and no emoji; the other paths hold a line feed, a carriage return, the
    // control character 1A or a NUL. The b after \x1a stands in a literal of its own, because C++
    // would otherwise read it as one more hex digit.
    const QString cases[] = {
        QStringLiteral("/home/u/ß.csv"),
        QStringLiteral("/home/u/😀.csv"),
        QStringLiteral("/home/u/a\nb.csv"),
        QStringLiteral("/home/u/a\rb.exe"),
        QStringLiteral("/home/u/a\x1a") + QStringLiteral("b.csv"),
        QStringLiteral("/home/u/a") + QChar(u'\0') + QStringLiteral("b.csv"),
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        errors.clear();
        answer = path;
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QTest::mouseClick(form->Button5, Qt::LeftButton);
        // The message quotes the path up to a NUL in it.
        const std::string message =
            (QStringLiteral("このパスは設定ファイルに保存できません: ") + path).toStdString();
        // One message from each of the two buttons, so data files and the editor are checked
        // alike.
        EXPECT_EQ(errors,
                  QStringList({ErrorBoxText(message.c_str()), ErrorBoxText(message.c_str())}));
        // The refused path has reached neither the copies nor the panel, and the dialog stays open
        // for another choice.
        EXPECT_EQ(NewDataFiles[0], "/home/u/tel.csv");
        EXPECT_EQ(form->Panel1->text(), QStringLiteral("tel.csv"));
        EXPECT_EQ(NewEditorPath, "notepad.exe");
        EXPECT_TRUE(form->isVisible());
    }
}

TEST_F(SettingsDialogTest, OkCopiesFilesEditorAndNamesIntoTheSettings) {
    // Two codes for one character: an untouched name keeps the one it was stored with.
    DataNames[3] = "\xFA\x5C";
    auto form = Open();
    answer = QStringLiteral("/mnt/new.csv");
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    answer = QStringLiteral("/usr/bin/mousepad");
    QTest::mouseClick(form->Button5, Qt::LeftButton);
    // The blanks at both ends belong to the name and must be stored with it; the 〜 is expected as
    // the bytes 81 60.
    form->Edit1->setText(QStringLiteral("  家族 〜 "));
    // An empty name is allowed and is stored as an empty string.
    form->Edit2->clear();

    QTest::mouseClick(form->Button6, Qt::LeftButton);

    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    // Only the third path was chosen anew; the other three come back from the copies as they were.
    const std::array<std::string, 4> files = {"/home/u/tel.csv", "/home/u/work.csv", "/mnt/new.csv",
                                              "train.csv"};
    EXPECT_EQ(DataFiles, files);
    EXPECT_EQ(EditorPath, "/usr/bin/mousepad");
    const std::array<std::string, 4> names = {"  " + test::Cp932("家族") + " \x81\x60 ", "",
                                              test::Cp932("時刻表１"), "\xFA\x5C"};
    EXPECT_EQ(DataNames, names);
}

TEST_F(SettingsDialogTest, NameTheSettingsFileCannotHoldKeepsTheDialogOpenAndChangesNothing) {
    // Kept to show that a refused OK stores none of the names, not even the valid ones.
    const auto oldNames = DataNames;
    const QString names[] = {
        QStringLiteral("😀"),
        QStringLiteral("a\nb"),
        QStringLiteral("a\x1a") + QStringLiteral("b"),
        QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        errors.clear();
        auto form = Open();
        answer = QStringLiteral("/mnt/new.csv");
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        // The first name is valid and the third is not. If names were stored one by one, the first
        // would already be changed when the third is refused, so they all have to be checked
        // before any is stored.
        form->Edit1->setText(QStringLiteral("ok"));
        form->Edit3->setText(name);

        QTest::mouseClick(form->Button6, Qt::LeftButton);

        const std::string message = "この名前は設定ファイルに保存できません: " + name.toStdString();
        EXPECT_EQ(errors, QStringList{ErrorBoxText(message.c_str())});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(DataNames, oldNames);
        // The path chosen above is held back as well: a refused name stops the whole OK, files
        // included.
        EXPECT_EQ(DataFiles[0], "/home/u/tel.csv");
    }
}

TEST_F(SettingsDialogTest, CancelEscAndEnterInANameFieldCopyNothing) {
    const auto oldFiles = DataFiles;
    const auto oldNames = DataNames;
    const struct {
        const char* how;
        void (*close)(TForm2&);
        // False for Enter, which in a name field must neither confirm the dialog nor close it.
        bool closes;
    } cases[] = {
        {"Cancel", [](TForm2& f) { QTest::mouseClick(f.Button7, Qt::LeftButton); }, true},
        {"Esc", [](TForm2& f) { QTest::keyClick(f.Edit2, Qt::Key_Escape); }, true},
        {"Enter", [](TForm2& f) { QTest::keyClick(f.Edit2, Qt::Key_Return); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto form = Open();
        answer = QStringLiteral("/mnt/new.csv");
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QTest::mouseClick(form->Button5, Qt::LeftButton);
        form->Edit2->setFocus();
        form->Edit2->setText(QStringLiteral("changed"));
        // The two clicks above have noted their patterns. Cleared here, the list shows whether the
        // key went on to press one of the chooser buttons, as Return can do in a QDialog with a
        // default button.
        patterns.clear();
        c.close(*form);
        EXPECT_EQ(form->isVisible(), !c.closes);
        EXPECT_TRUE(patterns.isEmpty()) << "no button was pressed";
        if (c.closes) {
            EXPECT_EQ(form->result(), QDialog::Rejected);
        }
        EXPECT_EQ(DataFiles, oldFiles);
        EXPECT_EQ(DataNames, oldNames);
        EXPECT_EQ(EditorPath, "notepad.exe");
    }
}

TEST_F(SettingsDialogTest, FocusStartsInTheFirstNameAndSkipsThePanels) {
    auto form = Open();
    // The twelve controls that Tab stops at, with the first one repeated at the end to show that
    // the focus comes round again. The panels are left out because they take no focus.
    const std::vector<QWidget*> order = {
        form->Edit1,   form->Edit2,   form->Edit3,   form->Edit4,   form->Button1,
        form->Button2, form->Button3, form->Button4, form->Button5, form->AddressBookButton,
        form->Button6, form->Button7, form->Edit1};
    for (QWidget* expected : order) {
        // Checked before Tab is pressed, so the first round shows where the focus is when the
        // dialog opens.
        EXPECT_EQ(QApplication::focusWidget(), expected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

TEST_F(SettingsDialogTest, LayoutStandsAtItsPixelPlaces) {
    auto form = Open();
    EXPECT_EQ(form->size(), QSize(246, 261));
    // Equal limits mean that the window cannot be resized, which the fixed positions below depend
    // on.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("設定"));
    const Qt::WindowFlags icons = Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                  Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    // None of the four hints may be set, so the title bar offers no system menu and no close,
    // minimize or maximize button.
    EXPECT_FALSE(form->windowFlags() & icons);
    // The first and last data rows stand for those between them: y goes from 8 to 104 over three
    // steps, 32 pixels a row. An empty hint means that the control has no tooltip.
    const struct {
        QWidget* control;
        QRect geometry;
        const char* hint;
    } cases[] = {
        {form->Edit1, {48, 8, 65, 20}, "ﾃﾞｰﾀ名"},     {form->Edit4, {48, 104, 65, 20}, "ﾃﾞｰﾀ名"},
        {form->Panel1, {120, 8, 89, 25}, "ﾌｧｲﾙ名"},   {form->Panel4, {120, 104, 89, 25}, "ﾌｧｲﾙ名"},
        {form->Panel5, {48, 136, 161, 25}, "ﾌｧｲﾙ名"}, {form->Button1, {216, 8, 25, 25}, "参照"},
        {form->Button5, {216, 136, 25, 25}, "参照"},  {form->Button6, {136, 232, 49, 25}, ""},
        {form->Button7, {192, 232, 49, 25}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->metaObject()->className());
        EXPECT_EQ(c.control->geometry(), c.geometry);
        EXPECT_EQ(c.control->toolTip(), QString::fromUtf8(c.hint));
    }
    const QStringList texts = {form->Label1->text(),  form->Label5->text(),  form->Label6->text(),
                               form->Button1->text(), form->Button6->text(), form->Button7->text()};
    EXPECT_EQ(texts, QStringList({"ﾃﾞｰﾀ0", "ｴﾃﾞｨﾀ", "Ｋａｎａｄｅｘ", "...", "ＯＫ", "ｷｬﾝｾﾙ"}));
    EXPECT_EQ(form->Label4->pos(), QPoint(0, 104));
    EXPECT_EQ(form->Label9->pos(), QPoint(64, 200));
    EXPECT_TRUE(form->Button1->font().bold());
    EXPECT_EQ(form->Button1->font().pixelSize(), 12);
    EXPECT_EQ(form->Label6->font().pixelSize(), 16);
    EXPECT_TRUE(form->Label6->font().italic());
}

TEST_F(SettingsDialogTest, AboutAreaShowsTheBuildsVersionAndTheLinksItOpens) {
    QList<QUrl> opened;
    SetDesktopOpener([&opened](const QUrl& target) {
        opened << target;
        return true;
    });
    auto form = Open();
    // The expected version comes from the build as a macro. The label may hold other text around
    // it, so contains is used.
    EXPECT_TRUE(form->Label7->text().contains(QStringLiteral(KANADEX_EXPECTED_VERSION)));
    // The labels, the addresses held by MailAndHP1 and the values of About have to agree;
    // otherwise a click would open something other than what is shown.
    EXPECT_EQ(form->Label8->text(), ShownText(form->MailAndHP1->HomePageAddress()));
    EXPECT_EQ(form->Label9->text(), ShownText(form->MailAndHP1->MailAddress()));
    EXPECT_EQ(form->Label8->text(), About().homePage);
    EXPECT_EQ(form->Label9->text(), About().mail);
    EXPECT_EQ(form->Label11->text(), About().brand);
    EXPECT_EQ(form->Label8->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(form->Label9->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(form->Label8, Qt::LeftButton);
    QTest::mouseClick(form->Label9, Qt::LeftButton);
    // The home page comes first because Label8 is clicked first. The mail address gets its mailto:
    // only when it is opened; the label shows it without.
    EXPECT_EQ(opened, QList<QUrl>({QUrl(About().homePage), QUrl("mailto:" + About().mail)}));
    EXPECT_TRUE(form->isVisible());
}

// The about area says whether names are read, and which package makes them read.
TEST_F(SettingsDialogTest, AboutAreaSaysWhetherNamesAreRead) {
    const QString package = QString::fromLatin1(kNameDictionaryPackage);
    // The first row needs the dictionary at kNameDictionary to be there to open. The second gives
    // a path that does not exist, which has to show as switched off and not as an error.
    const struct {
        const char* dictionary;
        QString shown;
    } cases[] = {
        {kNameDictionary, QStringLiteral("読みの推測: 入 (%1)").arg(package)},
        {"/nonexistent", QStringLiteral("読みの推測: 切 (%1 で入になります)").arg(package)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dictionary);
        // Set before the dialog is opened, as its label is expected to show the readings in force
        // at that time.
        SetProgramReadings(
            std::make_unique<NameReadings>(ReadingGuesser::Open(c.dictionary), nullptr));
        auto form = Open();
        EXPECT_EQ(form->ReadingsLabel->text(), c.shown);
        // The text for the switched-off state is the longer one. Either has to end inside the
        // window and above the OK button.
        EXPECT_LE(form->ReadingsLabel->geometry().right(), form->width());
        EXPECT_LE(form->ReadingsLabel->geometry().bottom(), form->Button6->y());
    }
    // The readings are shared by the whole program, so the ones made here are removed for the
    // tests that follow.
    SetProgramReadings(nullptr);
}

// A screen reader names each field by its row's label and each "..." button by its row, and
// presses the links as a click does.
TEST_F(SettingsDialogTest, ScreenReadersNameTheFieldsAndButtonsByRowAndPressTheLinks) {
    QList<QUrl> opened;
    SetDesktopOpener([&opened](const QUrl& target) {
        opened << target;
        return true;
    });
    auto form = Open();
    const auto name = [](QWidget* control) {
        return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
    };
    EXPECT_EQ(
        QStringList({name(form->Edit1), name(form->Edit2), name(form->Edit3), name(form->Edit4)}),
        QStringList({"ﾃﾞｰﾀ0", "ﾃﾞｰﾀ1", "ﾃﾞｰﾀ2", "ﾃﾞｰﾀ3"}));
    // The buttons themselves read "...", which tells a listener nothing. The name is made of the
    // row's label and the button's hint, as in ﾃﾞｰﾀ0 参照.
    EXPECT_EQ(QStringList({name(form->Button1), name(form->Button2), name(form->Button3),
                           name(form->Button4), name(form->Button5)}),
              QStringList({"ﾃﾞｰﾀ0 参照", "ﾃﾞｰﾀ1 参照", "ﾃﾞｰﾀ2 参照", "ﾃﾞｰﾀ3 参照", "ｴﾃﾞｨﾀ 参照"}));

    for (QLabel* link : {form->Label8, form->Label9}) {
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(link);
        EXPECT_EQ(shown->role(), QAccessible::Link);
        EXPECT_EQ(shown->text(QAccessible::Name), link->text());
        // An ASSERT, because the interface is used through this pointer in the next steps. A plain
        // QLabel offers no actions, so the links need an accessible interface of their own.
        ASSERT_NE(shown->actionInterface(), nullptr);
        ASSERT_TRUE(shown->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        shown->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    // The same two targets as a mouse click on each label opens, in the order of the loop.
    EXPECT_EQ(opened, QList<QUrl>({QUrl(About().homePage), QUrl("mailto:" + About().mail)}));
    EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace kanadex
