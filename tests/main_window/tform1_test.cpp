/*
 * Drives a real TForm1 window with Qt's simulated events and checks what it shows, what it leaves
 * in globals such as CurrentKey, ColNo and SelIndex, and what it writes to disk. A typical test
 * puts a CP932 data file, and sometimes an INI file, into its own temporary folder, opens the
 * window, then sends clicks, keys or menu actions to the window's public widgets. Results are read
 * back from those widgets, the globals, the clipboard, the collected error texts and the raw bytes
 * of the settings file. The files a window starts from must exist before Open(), because settings
 * and the first page are taken in while the window is built and shown.
 */
#include "main_window/tform1.h"

#include "design_places.h"
#include "ui/error_box.h"
#include "support/cp932.h"
#include "main_window/multi_row_tab_strip.h"
#include "main_window/page_state.h"
#include "records/record_line.h"
#include "settings/rw_ini.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace kanadex {
namespace {

// The fallback hint of the whole window. Qt passes a tooltip event from a widget without a hint up
// to its parents, so a control with nothing of its own to say ends up showing this text.
const QString kWindowHint = QStringLiteral("右クリックにてメニュー");

// Gives each test its own folder and error list, so settings and data files written by one test do
// not reach the next.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder is passed with its closing slash. A relative name such as tel.csv
        // then becomes dir.path() + "/tel.csv", the form the tests expect in CurrentFile and in
        // the error text.
        SetSettingsLocation({ini(), dir.path() + "/"});
        // Messages are collected instead of shown, because a modal box would wait for a click that
        // no test makes. Tests compare the whole list, so an unexpected extra message fails them
        // too.
        SetErrorBoxHandler([this](const QString& text) { errors << text; });
    }
    // The handler set in SetUp captures this, so it has to be replaced before the fixture object
    // is destroyed.
    void TearDown() override { SetErrorBoxHandler({}); }

    std::string ini() const { return dir.File("kanadex.INI"); }

    // Writes a data file of the given lines (written here in UTF-8) in CP932 with CR LF.
    void WriteData(const std::string& name, std::initializer_list<std::string_view> lines) {
        // The bytes are built by hand and written raw, so the file on disk has exactly these line
        // ends whatever the platform's text mode does.
        std::string bytes;
        for (std::string_view line : lines) {
            bytes += test::Cp932(line) + "\r\n";
        }
        test::WriteBytes(dir.File(name), bytes);
    }

    // The caller owns the window, and dropping the pointer destroys it without going through
    // close(). Activation is requested because keyboard focus in Qt depends on the window being
    // active.
    std::unique_ptr<TForm1> Open() {
        auto form = std::make_unique<TForm1>();
        form->show();
        form->activateWindow();
        return form;
    }

    // Clicks the middle of the tab's rectangle, so that the strip's own mouse handling runs just
    // as it does for a user. Indexes 0 to 9 are the kana rows or, with custom captions, further
    // groups; 10 to 14 are the groups with keys 1 to 5.
    static void ClickTab(TForm1& form, int index) {
        QTest::mouseClick(form.TabControl1, Qt::LeftButton, {},
                          form.TabControl1->tabRect(index).center());
    }

    // Reads the list as displayed, in row order, so a comparison covers the order and the number
    // of names as well as their text.
    static QStringList Names(const TForm1& form) {
        QStringList names;
        for (int row = 0; row < form.ListBox1->count(); ++row) {
            names << form.ListBox1->text(row);
        }
        return names;
    }

    // The hint that shows when the mouse rests on the widget.
    static QString HintOf(QWidget* widget) {
        QToolTip::hideText();
        // This is the event Qt itself sends when the pointer rests, so no real pointer or waiting
        // time is needed. For a list or memo the viewport has to be passed, since the viewport
        // lies under the mouse there.
        QHelpEvent event(QEvent::ToolTip, QPoint(3, 3), widget->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(widget, &event);
        return QToolTip::text();
    }

    test::TempDir dir;
    QStringList errors;
};

TEST_F(MainWindowTest, FirstStartWithoutSettingsOrDataFileShowsTheErrorAndStillOpens) {
    // Neither tel.csv nor an INI file exists here, so the position, the captions and the file name
    // checked below are all built-in defaults.
    auto form = Open();

    EXPECT_EQ(errors, QStringList{QStringLiteral("ファイルが見つかりません.\n") +
                                  QString::fromStdString(dir.path() + "/tel.csv")});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->pos(), QPoint(100, 100));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kanadex(自宅用)"));
    EXPECT_EQ(form->smnu0->text(), QStringLiteral("自宅用"));
    EXPECT_EQ(form->smnu1->text(), QStringLiteral("会社用"));
    EXPECT_EQ(form->smnu2->text(), QStringLiteral("時刻表１"));
    EXPECT_EQ(form->smnu3->text(), QStringLiteral("時刻表２"));
    // A page that could not be read is empty, under the captions of a file without header lines.
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Tel"));
    EXPECT_EQ(form->TabControl1->tabText(0), QStringLiteral("あ"));
    EXPECT_EQ(form->TabControl1->tabText(10), QString());
    EXPECT_TRUE(Names(*form).isEmpty());
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    EXPECT_EQ(CurrentFile, dir.path() + "/tel.csv");

    EXPECT_TRUE(form->close());
    const std::string written = test::ReadBytes(ini());
    // find() gives npos, the largest possible value, for a missing section. The ascending chain
    // together with edit != npos therefore proves that all three sections are present as well as
    // in order.
    const auto pos = written.find("[Pos]"), data = written.find("[Data]"),
               edit = written.find("[Edit]");
    EXPECT_TRUE(pos < data && data < edit && edit != std::string::npos) << written;
    // The data file beside the program is stored relative to it, to move with it.
    EXPECT_NE(written.find("File0=tel.csv\r\n"), std::string::npos);
}

TEST_F(MainWindowTest, KanaFileWithoutHeaderShowsDefaultLabelsAndListsUncaptionedGroups) {
    // There is no line with key 0, so the file has no header. The records sit under あ and 3, which
    // leaves group 1, the page shown at the start, without names.
    WriteData("tel.csv", {"あ,Aoki,1,2,3,4,m", "3,Group3,5,6,7,8,"});
    auto form = Open();

    EXPECT_TRUE(errors.isEmpty());
    const QStringList labels = {form->Label1->text(), form->Label2->text(), form->Label3->text(),
                                form->Label4->text(), form->Label5->text()};
    EXPECT_EQ(labels, QStringList({"Tel", "Fax", "Mail", "携帯", "Memo"}));
    // Tab 10 is the first group tab and is where the window starts. Its key is 1, as the key of a
    // group tab from 10 on is the index minus 9.
    EXPECT_EQ(form->TabControl1->currentIndex(), 10);
    EXPECT_EQ(form->TabControl1->tabText(9), QStringLiteral("わ"));
    EXPECT_TRUE(Names(*form).isEmpty());
    EXPECT_EQ(form->Edit1->text(), QString());

    // Tab 12 stands for key 3 (12 - 9). The tab has no caption, yet its records must still be
    // reachable.
    ClickTab(*form, 12);
    EXPECT_EQ(form->TabControl1->tabText(12), QString());
    EXPECT_EQ(Names(*form), QStringList{"Group3"});
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("5"));
}

// Which header line names which tab is the page header's table; here the window shows them.
TEST_F(MainWindowTest, CustomModeTakesTabCaptionsFromHeaderLines) {
    // The first header line carries the field labels A to E from its third field on, and the seven
    // lines after it carry a tab caption each, which makes eight header lines in all.
    std::string bytes = "0,,A,B,C,D,E\r\n";
    for (int k = 2; k <= 8; ++k) {
        bytes += "0,T" + std::to_string(k) + "\r\n";
    }
    bytes += "6,Six,x\r\n1,One,y\r\n";
    test::WriteBytes(dir.File("tel.csv"), bytes);
    auto form = Open();

    QStringList tabs;
    for (int i = 0; i < 15; ++i) {
        tabs << form->TabControl1->tabText(i);
    }
    // Header line k names the group with key k - 1. T2 to T6 therefore stand on tabs 10 to 14 for
    // keys 1 to 5, while T7 and T8 go to tabs 0 and 1 for keys 6 and 7.
    EXPECT_EQ(tabs, QStringList({"T7", "T8", "", "", "", "", "", "", "", "", "T2", "T3", "T4", "T5",
                                 "T6"}));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("A"));
    EXPECT_EQ(Names(*form), QStringList{"One"});

    ClickTab(*form, 0);
    EXPECT_EQ(CurrentKey, "6");
    EXPECT_EQ(Names(*form), QStringList{"Six"});
    // In this mode tab 0 is a plain group and not a kana row, so there are no syllables to choose
    // from and the column buttons must be hidden.
    for (QPushButton* button : {form->Button1, form->Button3, form->Button5}) {
        EXPECT_FALSE(button->isVisible());
    }
}

TEST_F(MainWindowTest, RowsYaAndWaShowOnlyTheirSyllableButtons) {
    WriteData("tel.csv", {"よ,Yoshida", "を,Wo"});
    auto form = Open();
    struct Case {
        int tab;
        QStringList captions;
        std::array<bool, 5> visible;
    };
    // The order of the cases matters. A row without a syllable in some column has a full-width
    // space as that button's caption. A group tab such as 11 hides the buttons without changing
    // their captions, so it still has those of tab 2, visited just before.
    const Case cases[] = {
        {7, {"や", "　", "ゆ", "　", "よ"}, {true, false, true, false, true}},
        {9, {"わ", "　", "　", "　", "を"}, {true, false, false, false, true}},
        {2, {"さ", "し", "す", "せ", "そ"}, {true, true, true, true, true}},
        {11, {"さ", "し", "す", "せ", "そ"}, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        ClickTab(*form, c.tab);
        const std::array<QPushButton*, 5> buttons = {form->Button1, form->Button2, form->Button3,
                                                     form->Button4, form->Button5};
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(buttons[k]->text(), c.captions[k]) << k;
            EXPECT_EQ(buttons[k]->isVisible(), c.visible[k]) << k;
        }
    }
    // The fifth button has to mean よ although two buttons of this row are hidden: the column
    // follows the button's place and not its rank among the visible ones.
    ClickTab(*form, 7);
    QTest::mouseClick(form->Button5, Qt::LeftButton);
    EXPECT_EQ(Names(*form), QStringList{"Yoshida"});
}

TEST_F(MainWindowTest, ChangeOfTabReturnsToTheFirstColumnAndName) {
    WriteData("tel.csv", {"あ,A1", "あ,A2", "う,U1", "か,K1"});
    auto form = Open();

    ClickTab(*form, 0);
    EXPECT_EQ(Names(*form), QStringList({"A1", "A2"}));
    // Button3 is the third column, う in this row, and columns count from 0, hence ColNo 2.
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_EQ(Names(*form), QStringList{"U1"});
    EXPECT_EQ(ColNo, 2);
    ClickTab(*form, 1);
    EXPECT_EQ(Names(*form), QStringList{"K1"});
    // Returning to the row does not bring back column 2. The page starts over at あ with its first
    // name selected.
    ClickTab(*form, 0);
    EXPECT_EQ(ColNo, 0);
    EXPECT_EQ(Names(*form), QStringList({"A1", "A2"}));
    EXPECT_EQ(form->ListBox1->currentRow(), 0);
}

// A change of page reads the new page into the memory of the page before, which the name list
// gives up first, instead of asking the system for fresh memory; the names shown are the new
// page's, and going back shows the first page's again.
TEST_F(MainWindowTest, APageIsReadIntoTheMemoryOfThePageBefore) {
    WriteData("tel.csv", {"あ,A1,a", "あ,A2,a", "か,K1,k"});
    auto form = Open();
    ClickTab(*form, 0);
    // The address of the first entry identifies the page's memory. Each new page has to start at
    // the same address, even though K1 is the third line of the file.
    const char* const pageMemory = form->ListBox2[0].data();

    ClickTab(*form, 1);
    EXPECT_EQ(form->ListBox2[0].data(), pageMemory);
    EXPECT_EQ(Names(*form), QStringList{"K1"});
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("k"));

    ClickTab(*form, 0);
    EXPECT_EQ(form->ListBox2[0].data(), pageMemory);
    EXPECT_EQ(Names(*form), QStringList({"A1", "A2"}));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("a"));
}

TEST_F(MainWindowTest, KeyboardSelectionInTheNameListShowsTheRecordAndSetsTheHint) {
    // Every field has a different value, so a detail control that reads the wrong field or the
    // wrong record cannot pass by chance.
    WriteData("tel.csv", {"1,First,f1,f2,f3,f4,fm", "1,Second,s1,s2,s3,s4,sm"});
    auto form = Open();
    EXPECT_EQ(HintOf(form->ListBox1->viewport()), QStringLiteral("First"));
    EXPECT_EQ(HintOf(form->Edit1), QStringLiteral("f1"));

    form->ListBox1->setFocus();
    QTest::keyClick(form->ListBox1, Qt::Key_Down);

    EXPECT_EQ(SelIndex, 1);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("s1"));
    EXPECT_EQ(form->Edit4->text(), QStringLiteral("s4"));
    EXPECT_EQ(HintOf(form->ListBox1->viewport()), QStringLiteral("Second"));
    EXPECT_EQ(HintOf(form->Edit2), QStringLiteral("s2"));
    // The memo's hint is built line by line with a line end after each one, the last included, so
    // a memo of one line still ends in CR LF.
    EXPECT_EQ(HintOf(form->Memo1->viewport()), QStringLiteral("sm\r\n"));

    // A change of tab keeps the hint of the name last chosen.
    ClickTab(*form, 11);
    EXPECT_EQ(HintOf(form->ListBox1->viewport()), QStringLiteral("Second"));
}

TEST_F(MainWindowTest, EmptyDetailFieldsShowTheWindowHint) {
    // The third field is empty and so is the last, which gives an empty Edit1 and a memo of one
    // empty line.
    WriteData("tel.csv", {"1,Name,,x,y,z,"});
    auto form = Open();
    EXPECT_EQ(HintOf(form->Edit1), kWindowHint);
    EXPECT_EQ(HintOf(form->Edit2), QStringLiteral("x"));
    // The memo of one empty line has a hint of one line end: nothing to show.
    EXPECT_EQ(form->Memo1->toolTip(), QStringLiteral("\r\n"));
    EXPECT_EQ(HintOf(form->Memo1->viewport()), kWindowHint);
    EXPECT_EQ(HintOf(form->Label3), kWindowHint);
    // Button1 has a hint of its own, while the button beside it has none and falls back to the
    // window's.
    EXPECT_EQ(HintOf(form->Button1), QStringLiteral("５０音検索"));
    EXPECT_EQ(HintOf(form->Button2), kWindowHint);

    // Without records the fields are cleared, and their hints must go with them; otherwise Edit2
    // would still show the x of the page before.
    ClickTab(*form, 14);  // no records
    EXPECT_EQ(HintOf(form->Edit2), kWindowHint);
    EXPECT_EQ(HintOf(form->Memo1->viewport()), kWindowHint);
}

TEST_F(MainWindowTest, CopyPutsTheFirstDetailFieldOnTheClipboardEvenWhenEmpty) {
    WriteData("tel.csv", {"1,Full,000-0000-0001", "1,Empty,,x"});
    auto form = Open();
    QClipboard* clipboard = QGuiApplication::clipboard();

    // A known old value is put on the clipboard first, so that a copy that did nothing could not
    // be mistaken for a correct one.
    clipboard->setText(QStringLiteral("old"));
    QTest::mouseClick(form->Button6, Qt::LeftButton);
    EXPECT_EQ(clipboard->text(), QStringLiteral("000-0000-0001"));

    form->ListBox1->setFocus();
    QTest::keyClick(form->ListBox1, Qt::Key_Down);
    clipboard->setText(QStringLiteral("old"));
    QTest::mouseClick(form->Button6, Qt::LeftButton);
    // Copying an empty field replaces the old content. Keeping it would let the user paste the
    // number of another record.
    EXPECT_EQ(clipboard->text(), QString());
}

// Field numbers past the end of a line give the line's last field. For "1,N,a,b" Edit1 gets a,
// while Edit2 to Edit4 and the memo get b; for "1,Name" every control shows Name. A closing comma
// makes an empty last field, which counts as present, and fields after the memo are ignored.
TEST_F(MainWindowTest, DetailViewShowsWhatEachFieldNumberGives) {
    struct Case {
        const char* line;
        std::array<const char*, 4> fields;
        std::vector<std::string> memo;
    };
    // The last four cases cover the memo's line breaks: <BR> matches in any mix of case, n tags
    // give n + 1 lines even if these are empty, and a tag with a space inside remains plain text.
    const Case cases[] = {
        {"1,Name", {"Name", "Name", "Name", "Name"}, {"Name"}},
        {"1,N,a,b", {"a", "b", "b", "b"}, {"b"}},
        {"1,N,a,b,c,d,", {"a", "b", "c", "d"}, {""}},
        {"1,N,a,b,c,d,m1,extra", {"a", "b", "c", "d"}, {"m1"}},
        {"1,N,,,,,a<br>b<BR>c<Br>d<bR>e", {"", "", "", ""}, {"a", "b", "c", "d", "e"}},
        {"1,N,,,,,<BR>", {"", "", "", ""}, {"", ""}},
        {"1,N,,,,,x<BR>", {"", "", "", ""}, {"x", ""}},
        {"1,N,,,,,a< br>b", {"", "", "", ""}, {"a< br>b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The file is rewritten and a new window opened for each case, so no case sees a page
        // loaded for the one before.
        test::WriteBytes(dir.File("tel.csv"), std::string(c.line) + "\r\n");
        auto form = Open();
        const std::array<BytesLineEdit*, 4> edits = {form->Edit1, form->Edit2, form->Edit3,
                                                     form->Edit4};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(edits[i]->text(), QString::fromUtf8(c.fields[i])) << "Edit" << i + 1;
        }
        EXPECT_EQ(form->Memo1->lines(), c.memo);
    }
}

TEST_F(MainWindowTest, MemoHintAndFieldFollowTheLinesNotTheirTags) {
    // Three tags give four lines: a, b, c and an empty one.
    WriteData("tel.csv", {"1,N,,,,,a<br>b<Br>c<BR>"});
    auto form = Open();
    // The hint has four line ends, one after each line. The field below has three tags, one
    // between each pair of lines, all written as <BR> whatever their case in the file.
    EXPECT_EQ(form->Memo1->toolTip(), QStringLiteral("a\r\nb\r\nc\r\n\r\n"));
    EXPECT_EQ(form->MemoToField(), "a<BR>b<BR>c<BR>");
}

// A memo longer than the field can show gets a scroll bar to reach the rest; one that fits has
// none, and the field keeps its place and size either way.
TEST_F(MainWindowTest, MemoScrollsOnlyWhenItHoldsMoreThanFits) {
    WriteData("tel.csv", {"1,Short,,,,,one<BR>two", "1,Long,,,,,1<BR>2<BR>3<BR>4<BR>5<BR>6<BR>7"});
    auto form = Open();
    // Taken while the short memo is shown, to be compared after the bar has appeared for the long
    // one.
    const QRect place = form->Memo1->geometry();
    QScrollBar* bar = form->Memo1->verticalScrollBar();
    // The bar's visibility can follow from a layout pass in the event loop, so the test waits for
    // it instead of reading it at once.
    EXPECT_TRUE(QTest::qWaitFor([bar] { return !bar->isVisible(); }));

    form->ListBox1->setCurrentRow(1);
    EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->isVisible(); }));
    bar->setValue(bar->maximum());
    // With the bar at its maximum, the text a few pixels above the lower edge must be the last
    // line. A bar that appeared but could not reach the end would fail here.
    EXPECT_EQ(form->Memo1->cursorForPosition(QPoint(4, form->Memo1->viewport()->height() - 4))
                  .block()
                  .text(),
              QStringLiteral("7"));
    EXPECT_EQ(form->Memo1->geometry(), place);
}

// Decoding loses information, since different bytes can give the same character or the replacement
// character. The controls therefore have to hold the original bytes beside the text they display,
// and a record composed again from them must equal the line in the file byte for byte.
TEST_F(MainWindowTest, ShownRecordKeepsItsBytesWhateverTheyDecodeTo) {
    // NEC and IBM duplicates of one character, a lone lead byte, and a byte CP932 does not use.
    const std::string name = "\x87\x90\x81\xe0";
    const std::string detail = "\xed\x40\xfa\x5c";
    const std::string memo = "\xfa\x55<BR>\xa0\xff";
    const std::string line = ComposeLine("1", name, detail, "\x82", "x", "y", memo);
    test::WriteBytes(dir.File("tel.csv"), line + "\r\n");
    auto form = Open();

    // Takes each part from where the window holds it, through bytes(), name() and MemoToField()
    // and not through text(), which could not be encoded back to the same bytes.
    EXPECT_EQ(
        ComposeLine(CurrentKey, form->ListBox1->name(0), form->Edit1->bytes(), form->Edit2->bytes(),
                    form->Edit3->bytes(), form->Edit4->bytes(), form->MemoToField()),
        line);
    // The lone lead byte is displayed as U+FFFD, while the comparison above has shown that bytes()
    // still returns the byte itself.
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("\uFFFD"));
}

TEST_F(MainWindowTest, SelectedRowIsDrawnWhiteOnNavyRowsNavy) {
    WriteData("tel.csv", {"1,A", "1,B"});
    auto form = Open();
    // Colours are sampled four pixels inside the right edge, clear of the one-letter names at the
    // left, so each sample hits background and not text.
    const QImage image = form->ListBox1->viewport()->grab().toImage();
    const QRect first = form->ListBox1->rowRect(0);
    const QRect second = form->ListBox1->rowRect(1);
    EXPECT_EQ(first.height(), 12);
    EXPECT_EQ(image.pixelColor(first.right() - 4, first.center().y()), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(second.right() - 4, second.center().y()), QColor(0, 0, 128));
    // Six pixels below the last row there is no name, and the empty part of the list must have the
    // same navy as an unselected row.
    EXPECT_EQ(image.pixelColor(second.right() - 4, second.bottom() + 6), QColor(0, 0, 128));
}

TEST_F(MainWindowTest, DataSetMenuLoadsTheChosenSetAndAnOutOfRangeNumberUsesTheFirst) {
    WriteData("tel.csv", {"1,Home"});
    WriteData("work.csv", {"1,Office"});
    // A relative path lies in the program's folder, wherever the program was started from.
    test::WriteBytes(ini(), "[Data]\r\nFile1=work.csv\r\nnum=7\r\n");
    auto form = Open();
    EXPECT_EQ(Names(*form), QStringList{"Home"});
    EXPECT_EQ(DataNum, 7);

    form->smnu1->trigger();
    EXPECT_EQ(DataNum, 1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kanadex(会社用)"));
    EXPECT_EQ(Names(*form), QStringList{"Office"});
    EXPECT_EQ(CurrentFile, dir.path() + "/work.csv");
}

// A data set whose first page lists nobody keeps the hint of the name shown before; one whose
// file path is empty names no file, so the message names no folder in its place.
TEST_F(MainWindowTest, DataSetsWithAnEmptyFirstPageOrAnEmptyPathKeepTheHint) {
    WriteData("tel.csv", {"1,Home"});
    // The only record is under あ, while a set opens on group 1, so the file is read without error
    // and yet lists nobody.
    WriteData("empty.csv", {"あ,Aoki"});
    test::WriteBytes(ini(), "[Data]\r\nFile1=empty.csv\r\nFile2=\r\n");
    auto form = Open();
    ASSERT_EQ(form->ListBox1->toolTip(), QStringLiteral("Home"));

    form->smnu1->trigger();
    EXPECT_TRUE(Names(*form).isEmpty());
    EXPECT_EQ(form->ListBox1->toolTip(), QStringLiteral("Home"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    form->smnu2->trigger();
    // Compare the message of the first test, which puts the path on a second line. With an empty
    // path, resolving it against the program folder would have reported that folder as the file.
    EXPECT_EQ(errors, QStringList{QStringLiteral("I/O エラー (2)")});
    EXPECT_TRUE(Names(*form).isEmpty());
}

TEST_F(MainWindowTest, ClosingStoresThePositionAndAReadOnlySettingsFileKeepsTheWindowOpen) {
    WriteData("tel.csv", {"1,A"});
    auto form = Open();
    form->move(321, 222);
    ASSERT_TRUE(form->close());
    const std::string written = test::ReadBytes(ini());
    EXPECT_NE(written.find("Left=321\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Top=222\r\n"), std::string::npos) << written;

    // From here the file can be read but not written, so loading has to succeed and storing has to
    // fail.
    ASSERT_EQ(chmod(ini().c_str(), 0444), 0);
    form = Open();
    EXPECT_EQ(form->pos(), QPoint(321, 222));  // a read-only file still reads
    form->move(10, 10);
    // A failed write refuses the close, so the user can react to the message. The file must be
    // left as it was, not cut short by the attempt.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(errors,
              QStringList{QString::fromStdString(ini()) + QStringLiteral(" に書き込めません.")});
    EXPECT_EQ(test::ReadBytes(ini()), written);
}

// What a control gets from the mouse or from the keyboard (the Menu key, Shift+F10).
TEST_F(MainWindowTest, ContextMenuRequestsOpenTheWindowMenuOrTheRecordMenu) {
    WriteData("tel.csv", {"1,A"});
    auto form = Open();
    using Reason = QContextMenuEvent::Reason;
    struct Case {
        QWidget* target;
        Reason reason;
        QMenu* menu;
    };
    // The detail fields, the copy button, the name list and the memo open the record menu; the
    // label, the tab strip, the column buttons and the bare form open the window menu. Scroll
    // areas appear both as viewport and as the widget itself, since mouse requests reach the
    // viewport and keyboard requests the focused widget.
    const Case cases[] = {
        {form->Label1, Reason::Mouse, form->PopupMenu1},
        {form->TabControl1, Reason::Mouse, form->PopupMenu1},
        {form->TabControl1, Reason::Keyboard, form->PopupMenu1},
        {form->Button2, Reason::Mouse, form->PopupMenu1},
        {form->Button1, Reason::Keyboard, form->PopupMenu1},
        {form.get(), Reason::Mouse, form->PopupMenu1},
        {form->Edit3, Reason::Mouse, form->PopupMenu2},
        {form->Edit3, Reason::Keyboard, form->PopupMenu2},
        {form->Button6, Reason::Mouse, form->PopupMenu2},
        {form->Button6, Reason::Keyboard, form->PopupMenu2},
        {form->ListBox1->viewport(), Reason::Mouse, form->PopupMenu2},
        {form->ListBox1, Reason::Mouse, form->PopupMenu2},  // on its frame
        {form->ListBox1, Reason::Keyboard, form->PopupMenu2},
        {form->Memo1->viewport(), Reason::Mouse, form->PopupMenu2},
        {form->Memo1, Reason::Keyboard, form->PopupMenu2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.target->metaObject()->className() << " reason " << c.reason);
        QPointer<QWidget> opened;
        // The timer must be set before the event is sent. If the menu runs its own event loop,
        // sendEvent does not return until the menu closes, and this callback, run inside that
        // loop, is what records the menu and closes it.
        QTimer::singleShot(0, [&opened] {
            opened = QApplication::activePopupWidget();
            if (opened) {
                opened->close();
            }
        });
        QContextMenuEvent event(c.reason, QPoint(1, 1), c.target->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(c.target, &event);
        // Lets the timer fire when no menu has blocked above. It refers to the local variable
        // opened, so it has to run before this pass of the loop ends.
        QTest::qWait(1);
        EXPECT_EQ(opened.data(), c.menu);
    }
}

// Shift+F10 pressed on the focused control opens its menu as the Menu key's request does; with
// another modifier too it is no menu key.
TEST_F(MainWindowTest, ShiftF10OpensTheFocusedControlsMenu) {
    WriteData("tel.csv", {"0,x,Tel,FAX,Mail,Mobile,Memo", "1,A"});
    auto form = Open();
    form->show();
    form->activateWindow();
    form->TabControl1->setCurrentIndex(0);
    // Called by hand after the index is set in code, so the page and the column buttons match tab
    // 0 without relying on the strip to report such a change.
    form->TabControl1Change();
    struct Case {
        QWidget* target;
        Qt::KeyboardModifiers modifiers;
        QMenu* menu;
    };
    // The last two cases expect no menu: Ctrl added to Shift+F10, and F10 without Shift. For them
    // opened stays null.
    const Case cases[] = {
        {form->TabControl1, Qt::ShiftModifier, form->PopupMenu1},
        {form->Button3, Qt::ShiftModifier, form->PopupMenu1},
        {form->ListBox1, Qt::ShiftModifier, form->PopupMenu2},
        {form->Button6, Qt::ShiftModifier, form->PopupMenu2},
        {form->Edit2, Qt::ShiftModifier, form->PopupMenu2},
        {form->Memo1, Qt::ShiftModifier, form->PopupMenu2},
        {form->ListBox1, Qt::ShiftModifier | Qt::ControlModifier, nullptr},
        {form->Edit2, Qt::NoModifier, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target->metaObject()->className() << " modifiers "
                                        << c.modifiers.toInt());
        c.target->setFocus();
        QPointer<QWidget> opened;
        // As in the test before, set ahead of the key press, because the menu may hold the call
        // until it is closed.
        QTimer::singleShot(0, [&opened] {
            opened = QApplication::activePopupWidget();
            if (opened) {
                opened->close();
            }
        });
        QTest::keyClick(c.target, Qt::Key_F10, c.modifiers);
        QTest::qWait(1);
        EXPECT_EQ(opened.data(), c.menu);
    }
}

TEST_F(MainWindowTest, NameListKeepsOneSelectionAsAClassicListBox) {
    WriteData("tel.csv", {"1,First,f", "1,Second,s", "2,Other,o"});
    auto form = Open();
    NameList* list = form->ListBox1;
    const auto rowCentre = [list](int row) {
        return list->rowRect(row).center();
    };
    // Checks the selection in each place it shows: the list's current row, the painted rows,
    // SelIndex and the detail field. Painting is checked for every row, so a second highlighted
    // row would be found.
    const auto expectShown = [&](int row, const char* edit1) {
        EXPECT_EQ(list->currentRow(), row);
        const QImage image = list->viewport()->grab().toImage();
        for (int shown = 0; shown < list->count(); ++shown) {
            const QRect rect = list->rowRect(shown);
            EXPECT_EQ(image.pixelColor(rect.right() - 4, rect.center().y()),
                      shown == row ? QColor(Qt::white) : QColor(0, 0, 128))
                << "row " << shown;
        }
        EXPECT_EQ(SelIndex, row);
        EXPECT_EQ(form->Edit1->text(), QString::fromUtf8(edit1));
    };

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(1));
    expectShown(1, "s");
    {
        SCOPED_TRACE("below the last name");
        // Two rows of 12 pixels end far above y = 100, so this click hits no name. It must neither
        // clear the selection nor move it to the last row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 100));
        expectShown(1, "s");
    }
    {
        SCOPED_TRACE("Ctrl on the selected name");
        // In an extended-selection list Ctrl would switch the name off; here one name has to
        // remain selected.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(1));
        expectShown(1, "s");
    }
    {
        SCOPED_TRACE("right button on another name");
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, rowCentre(0));
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, rowCentre(0));
        expectShown(1, "s");
    }
    {
        SCOPED_TRACE("the selected name clicked again after a change of tab");
        ClickTab(*form, 11);
        EXPECT_EQ(HintOf(list->viewport()), QStringLiteral("Second"));
        // Row 0 is already current after the change of tab, so this click changes no row. The hint
        // must still move on from Second to Other, which means that a click has to count even
        // without a change of selection.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(0));
        expectShown(0, "o");
        EXPECT_EQ(HintOf(list->viewport()), QStringLiteral("Other"));
    }
}

TEST_F(MainWindowTest, NameListScrollsOnlyUpAndDown) {
    std::string bytes;
    // Twenty rows of 12 pixels need 240 pixels in height, and each name is wider than the list, so
    // both directions overflow and one bar must still stay away.
    for (int i = 0; i < 20; ++i) {
        bytes += "1,A name far too long to fit the width of the list " + std::to_string(i) + "\r\n";
    }
    test::WriteBytes(dir.File("tel.csv"), bytes);
    auto form = Open();
    EXPECT_TRUE(form->ListBox1->verticalScrollBar()->isVisible());
    EXPECT_FALSE(form->ListBox1->horizontalScrollBar()->isVisible());
}

TEST_F(MainWindowTest, EnterPressesTheFocusedButtonAsSpaceDoes) {
    WriteData("tel.csv", {"1,Name,0120", "う,U"});
    auto form = Open();
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        // Each pass starts from a reset state: the clipboard says old, and the change of tab sets
        // the column back to 0. A key that does nothing therefore cannot profit from the pass
        // before.
        ClickTab(*form, 10);
        clipboard->setText(QStringLiteral("old"));
        form->Button6->setFocus();
        QTest::keyClick(form->Button6, key);
        EXPECT_EQ(clipboard->text(), QStringLiteral("0120"));

        ClickTab(*form, 0);
        form->Button3->setFocus();
        QTest::keyClick(form->Button3, key);
        EXPECT_EQ(ColNo, 2);
        EXPECT_EQ(Names(*form), QStringList{"U"});
    }
}

// Each control looks different with the focus than without, also when it is empty.
TEST_F(MainWindowTest, FocusShowsOnEveryControlThatTakesIt) {
    WriteData("tel.csv", {"か,K"});
    auto form = Open();
    // A widget has the keyboard focus only while its window is active, so hasFocus() below would
    // fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ClickTab(*form, 0);  // the column buttons, an empty list, empty fields and memo
    ASSERT_EQ(form->ListBox1->count(), 0);
    // A blinking caret could be in its hidden phase when the picture is taken, and an empty field
    // would then look the same with and without focus.
    QApplication::setCursorFlashTime(0);  // a caret that does not blink
    for (QWidget* control :
         std::initializer_list<QWidget*>{form->TabControl1, form->Button1, form->ListBox1,
                                         form->Button6, form->Edit1, form->Memo1}) {
        SCOPED_TRACE(control->metaObject()->className());
        // Moving the focus to the form itself takes it from the control, which gives the picture
        // to compare with.
        form->setFocus();
        const QImage without = control->grab().toImage();
        control->setFocus();
        ASSERT_TRUE(control->hasFocus());
        EXPECT_NE(control->grab().toImage(), without);
    }
    // The flash time belongs to the whole application, so it is set back for the tests that
    // follow.
    QApplication::setCursorFlashTime(1000);
}

TEST_F(MainWindowTest, MemoCaretMovesThroughTheReadOnlyMemo) {
    WriteData("tel.csv", {"1,N,,,,,one<BR>two<BR>three"});
    auto form = Open();
    form->Memo1->setFocus();
    QTest::keyClick(form->Memo1, Qt::Key_End, Qt::ControlModifier);
    // Each line break counts as one position, so the end lies at 3 + 1 + 3 + 1 + 5 = 13.
    EXPECT_EQ(form->Memo1->textCursor().position(), QStringLiteral("one\ntwo\nthree").size());
    QTest::keyClick(form->Memo1, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(form->Memo1->textCursor().position(), 0);
    EXPECT_TRUE(form->Memo1->isReadOnly());
    // The caret moves for reading, but typed text must not get into the memo.
    QTest::keyClicks(form->Memo1, "x");
    EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("one\ntwo\nthree"));
}

// What a person reads in the hint that shows for widget.
QString ShownHint(QWidget* widget) {
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, QPoint(3, 3), widget->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(widget, &event);
    const QString text = QToolTip::text();
    // Qt applies the same test to decide whether a hint is rendered as rich text. Plain text is
    // displayed as it stands; anything else has to be rendered first to learn what the reader
    // sees.
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

TEST_F(MainWindowTest, TextFromTheDataFileShowsAsItIsNeverAsMarkup) {
    // The tags and the & come from the data file and must appear literally. The one exception is
    // <BR> in the memo field, which is the file's own line break.
    WriteData("tel.csv", {"0,x,<b>Tel</b>,B,C,D,E", "1,<i>N</i>,<b>x</b> & y,,,,<u>a</u><BR>b"});
    auto form = Open();
    EXPECT_EQ(form->Label1->text(), QStringLiteral("<b>Tel</b>"));
    // The label has to be wide enough for the literal tags too. One sized for the rendered word
    // Tel would cut them off.
    EXPECT_GE(form->Label1->width(),
              form->Label1->fontMetrics().horizontalAdvance(QStringLiteral("<b>Tel</b>")));
    EXPECT_EQ(ShownHint(form->Edit1), QStringLiteral("<b>x</b> & y"));
    EXPECT_EQ(ShownHint(form->ListBox1->viewport()), QStringLiteral("<i>N</i>"));
    // The line ends are bare \n here because toPlainText() of a document gives them that way,
    // whereas the memo's raw hint uses CR LF.
    EXPECT_EQ(ShownHint(form->Memo1->viewport()), QStringLiteral("<u>a</u>\nb\n"));
}

TEST_F(MainWindowTest, MenusHintsAndMessagesUseTheWindowsProportionalFont) {
    auto form = Open();
    const QString family = QFontInfo(form->font()).family();
    const auto expectWindowFont = [&family](const QFont& font) {
        // QFontInfo describes the font actually in use, while QFont holds just the request, which
        // the system may have answered with another family or size.
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), family);
        EXPECT_FALSE(info.fixedPitch());
        EXPECT_EQ(info.pixelSize(), 12);
    };
    expectWindowFont(form->font());
    expectWindowFont(form->PopupMenu1->font());
    expectWindowFont(form->pmnu1->font());
    expectWindowFont(QToolTip::font());
    expectWindowFont(QMessageBox().font());
}

TEST_F(MainWindowTest, SavedPositionOffEveryScreenMovesToThePrimaryScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint available = QGuiApplication::primaryScreen()->availableGeometry().topLeft();
    // The title bar decides, because the user needs it to drag the window. At x = -200 a window
    // 242 wide still shows 42 columns and stays; at -243 its last column is at -2 and it moves. At
    // y = -100 the lower part of the window would still be visible, but the title bar is not, so
    // it moves too. right() and bottom() are the last pixels inside the screen, so adding 1 is the
    // first place outside. The cases assume a screen that starts at 0,0 with no other beside it.
    const struct {
        QPoint saved;
        QPoint placed;
    } cases[] = {
        {{321, 222}, {321, 222}},
        {{-200, 50}, {-200, 50}},  // the title bar's right end shows
        {{screen.right() - 5, 50}, {screen.right() - 5, 50}},
        {{50, screen.bottom() - 2}, {50, screen.bottom() - 2}},
        {{50, -10}, {50, -10}},  // the title bar's lower part shows
        {{-5000, -5000}, available},
        {{screen.right() + 1, 50}, available},
        {{50, screen.bottom() + 1}, available},
        {{-242 - 1, 50}, available},
        {{50, -100}, available},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saved.x() << "," << c.saved.y());
        test::WriteBytes(ini(), "[Pos]\r\nLeft=" + std::to_string(c.saved.x()) +
                                    "\r\nTop=" + std::to_string(c.saved.y()) + "\r\n");
        // The window is not shown, so the place checked is the one the constructor has chosen.
        const TForm1 form;
        EXPECT_EQ(form.pos(), c.placed);
    }
}

TEST_F(MainWindowTest, EndOfSessionWritesTheSettingsAndAFailureStopsNothing) {
    WriteData("tel.csv", {"1,A"});
    auto form = Open();
    errors.clear();
    form->move(77, 88);
    // Stores the settings without closing the window, so a system that is shutting down is not
    // held up.
    form->SessionEnding();
    EXPECT_NE(test::ReadBytes(ini()).find("Left=77\r\n"), std::string::npos);

    ASSERT_EQ(chmod(ini().c_str(), 0444), 0);
    form->move(11, 12);
    form->SessionEnding();
    // Unlike close(), which reports the failure and refuses, this path has to stay silent, since a
    // message would wait for an answer while the session ends. The file keeps the 77 from the
    // first call.
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_NE(test::ReadBytes(ini()).find("Left=77\r\n"), std::string::npos);
}

TEST_F(MainWindowTest, LayoutStandsAtItsPixelPlaces) {
    WriteData("tel.csv", {"1,A"});
    auto form = Open();
    EXPECT_EQ(form->size(), QSize(242, 266));
    // Equal minimum and maximum sizes make the window impossible to resize, which the fixed pixel
    // places of the controls rely on.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    for (const test::DesignPlace& c : test::DesignPlaces(*form)) {
        EXPECT_EQ(c.control->geometry(), c.design) << c.control->metaObject()->className();
    }
    // The column buttons have to lie within the page area under the tabs. A strip whose rows took
    // up more height would push the page down and cover them.
    EXPECT_TRUE(form->TabControl1->pageRect().contains(form->Button1->geometry()));
}

}  // namespace
}  // namespace kanadex
