/*
 * Drives SearchDialog over small CP932 data files and checks what its rows, hit count, tooltips
 * and chosen record come to. The fixture writes a data file, hands it to a DataFileSearch with the
 * keys to be searched, and supplies the captions the rows are built from. Tests type into the
 * dialog's Query and read the Results model back as text, or run the dialog modally through an
 * answer callback that plays the user. The large-file test depends on the event loop, which
 * carries the folding on after the first query.
 */
#include "search/search_dialog.h"

#include "support/cp932.h"
#include "support/readings.h"
#include "support/temp_dir.h"

#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kanadex {
namespace {

// A data file of the lines in a folder of the test's own.
std::string WrittenFile(const test::TempDir& dir, const std::string& lines) {
    // The name is the same on each call, so a second data file needs a folder of its own.
    const std::string file = dir.File("data.csv");
    test::WriteBytes(file, lines);
    return file;
}

// The four lines give three records: the line with key "0" is left out because only か and "1" are
// passed as keys. No readings are passed either, so 加藤 can't be found by typing かとう.
class SearchDialogTest : public ::testing::Test {
protected:
    SearchDialogTest()
        : search(WrittenFile(dir, test::Cp932("か,加藤,03-1111-2222,,,,\r\n0,header,Tel\r\n"
                                              "1,カトウ商店,,,,,\r\nか,木村,,,,,かとう様\r\n")),
                 {test::Cp932("か"), "1"}) {
        captions.pages = {{test::Cp932("か"), QStringLiteral("か")},
                          {"1", QStringLiteral("取引先")}};
        captions.fields = {QStringLiteral("名前"), QStringLiteral("Tel"),  QStringLiteral("Fax"),
                           QStringLiteral("Mail"), QStringLiteral("携帯"), QStringLiteral("Memo")};
    }

    // Reads the model, not the view, so rows scrolled out of sight count too. A row comes out as
    // name, page caption and field caption, such as "木村|か|Memo".
    static QStringList Rows(const SearchDialog& dialog) {
        QStringList rows;
        const QAbstractItemModel* model = dialog.Results->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column) {
                cells << model->index(row, column).data().toString();
            }
            rows << cells.join(u'|');
        }
        return rows;
    }

    // Must stay declared before search, whose initializer already writes the data file into this
    // folder.
    test::TempDir dir;
    DataFileSearch search;
    SearchCaptions captions;
};

TEST_F(SearchDialogTest, ListsTheHitsAsTheQueryIsTyped) {
    SearchDialog dialog(search, captions);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("検索"));
    EXPECT_TRUE(Rows(dialog).isEmpty());

    // Katakana カト also finds the hiragana かとう様 in the memo of 木村, since both sides are folded
    // before they are compared.
    dialog.Query->insert(QStringLiteral("カト"));
    EXPECT_EQ(Rows(dialog), (QStringList{"カトウ商店|取引先|名前", "木村|か|Memo"}));
    EXPECT_EQ(dialog.Count->text(), QStringLiteral("2 件"));

    // Inserted at the cursor behind カト, so the query is now カトウ商 and the memo hit drops out.
    dialog.Query->insert(QStringLiteral("ウ商"));
    EXPECT_EQ(Rows(dialog), QStringList{"カトウ商店|取引先|名前"});

    // Full-width digits without separators find 03-1111-2222, because a query of digits skips the
    // hyphens in the field.
    dialog.Query->setText(QStringLiteral("０３１１１１"));
    EXPECT_EQ(Rows(dialog), QStringList{"加藤|か|Tel"});

    // The word stands in the file, but on the line whose key isn't searched.
    dialog.Query->setText(QStringLiteral("header"));
    EXPECT_TRUE(Rows(dialog).isEmpty());
    EXPECT_EQ(dialog.Count->text(), QStringLiteral("0 件"));
}

// A record found by the reading of its name shows the reading that matched; one found in its
// own text shows the field as before.
TEST_F(SearchDialogTest, AHitByReadingShowsTheReading) {
    const auto readings = test::Readings(dir.File("readings"));
    // 山田 太郎 gets no typed reading below, so its row depends on a guessed one.
    ASSERT_TRUE(readings->Guessing());
    readings->SetTyped(test::Cp932("鬼頭"), "きとう");
    test::WriteBytes(dir.File("names.csv"),
                     test::Cp932("1,山田 太郎,,,,,\r\n1,鬼頭,,,,,\r\n1,やまだ商店,,,,,\r\n"));
    DataFileSearch named(dir.File("names.csv"), {"1"}, readings.get());
    // The fixture captions only the six fields of a record; index 6 is the caption for a hit by
    // reading.
    captions.fields[6] = QStringLiteral("読み");
    SearchDialog dialog(named, captions);
    dialog.show();
    // The first row's field column shows a reading that matched whole in its tooltip.
    const struct {
        QString query;
        QStringList rows;
        QString tip;
    } cases[] = {
        {"ﾔﾏﾀﾞ",
         {"山田 太郎|取引先|読み（やまだ たろう）", "やまだ商店|取引先|名前"},
         "読み（やまだ たろう）"},
        {"きとう", {"鬼頭|取引先|読み（きとう）"}, "読み（きとう）"},
        {"山田", {"山田 太郎|取引先|名前"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        dialog.Query->setText(c.query);
        EXPECT_EQ(Rows(dialog), c.rows);
        EXPECT_EQ(dialog.Results->model()->index(0, 2).data(Qt::ToolTipRole).toString(), c.tip);
    }
}

// The query かと lists カトウ商店 in row 0 and 木村 in row 1, so the chosen name tells which row was taken.
// A null chosenName stands for no choice at all.
TEST_F(SearchDialogTest, EnterOrADoubleClickChoosesEscChoosesNothing) {
    const struct {
        const char* what;
        std::function<void(SearchDialog&)> act;
        int result;
        const char* chosenName;
    } kCases[] = {
        {"enter in the query", [](SearchDialog& d) { QTest::keyClick(d.Query, Qt::Key_Return); },
         QDialog::Accepted, "カトウ商店"},
        {"down, then enter",
         [](SearchDialog& d) {
             QTest::keyClick(d.Query, Qt::Key_Down);
             QTest::keyClick(d.Query, Qt::Key_Enter);
         },
         QDialog::Accepted, "木村"},
        {"double click",
         [](SearchDialog& d) {
             // The row's rectangle is of use only once the window is exposed and the list laid
             // out.
             EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
             const QRect row = d.Results->visualRect(d.Results->model()->index(1, 0));
             QTest::mouseClick(d.Results->viewport(), Qt::LeftButton, {}, row.center());
             QTest::mouseDClick(d.Results->viewport(), Qt::LeftButton, {}, row.center());
         },
         QDialog::Accepted, "木村"},
        {"esc", [](SearchDialog& d) { QTest::keyClick(d.Query, Qt::Key_Escape); },
         QDialog::Rejected, nullptr},
        {"enter with no hit",
         [](SearchDialog& d) {
             d.Query->setText(QStringLiteral("存在しない"));
             QTest::keyClick(d.Query, Qt::Key_Return);
         },
         QDialog::Rejected, nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        SearchDialog dialog(search, captions);
        SetSearchAnswer([&](SearchDialog& shown) {
            shown.Query->insert(QStringLiteral("かと"));
            c.act(shown);
        });
        EXPECT_EQ(ShowSearchModal(dialog), c.result);
        // The callback refers to this iteration's case, so it is removed before that goes out of
        // scope.
        SetSearchAnswer({});
        if (c.chosenName) {
            ASSERT_TRUE(dialog.Chosen());
            // The choice is an index into the search's records, whose names are CP932 bytes.
            EXPECT_EQ(search.records().Name(dialog.Chosen()->record), test::Cp932(c.chosenName));
        } else {
            EXPECT_FALSE(dialog.Chosen());
        }
        dialog.close();
    }
}

// A file larger than one piece is folded while the dialog is open: the dialog opens before a
// line is read, the query typed at once finds what is folded so far, says that the search goes
// on, and ends with every hit in file order.
TEST_F(SearchDialogTest, FindsInALargeFileWhileItIsFolded) {
    std::string lines;
    for (int i = 0; i < 30'000; ++i) {
        // Each line is a record of the searched key, so record numbers equal i. Every seventh is a
        // hit, 4286 in all, and carries its own number in its name.
        lines += test::Cp932(i % 7 == 0 ? "か,カトウ" : "か,木村") + std::to_string(i) + ",,,,,\r\n";
    }
    test::TempDir large;
    const std::string file = WrittenFile(large, lines);
    // Folded to the end in one call, this search supplies the expected hits for the one folded
    // piece by piece.
    DataFileSearch whole(file, {test::Cp932("か")});
    ASSERT_TRUE(whole.FoldMore(DataFileSearch::kAllLines));
    DataFileSearch folding(file, {test::Cp932("か")});
    SearchDialog dialog(folding, captions);
    dialog.show();
    ASSERT_FALSE(dialog.Complete());
    EXPECT_EQ(folding.records().size(), 0u);
    dialog.Query->setText(QStringLiteral("かとう"));
    const int firstRows = dialog.Results->model()->rowCount();
    EXPECT_GT(firstRows, 0);
    // Fewer rows than there are hits proves that the list was read before folding ended.
    EXPECT_LT(firstRows, 30'000 / 7);
    EXPECT_EQ(dialog.Count->text(), QStringLiteral("%1 件（検索中）").arg(firstRows));
    EXPECT_EQ(dialog.Results->currentIndex().row(), 0);
    // Stands for a user moving through the list while hits still arrive; the rows added later must
    // not move the selection.
    dialog.Results->setCurrentIndex(dialog.Results->model()->index(3, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.Complete(); }));
    QCoreApplication::processEvents();

    const std::vector<SearchHit> expected = whole.records().Find(u"かとう");
    ASSERT_EQ(dialog.Results->model()->rowCount(), static_cast<int>(expected.size()));
    EXPECT_EQ(dialog.Count->text(), QStringLiteral("%1 件").arg(expected.size()));
    EXPECT_EQ(dialog.Results->currentIndex().row(), 3);
    // Checks the first row, the first one added after the early look, and the last. The last is
    // row 4285, record 29995, named カトウ29995.
    for (const int row : {0, firstRows, static_cast<int>(expected.size()) - 1}) {
        EXPECT_EQ(dialog.Results->model()->index(row, 0).data().toString(),
                  QStringLiteral("カトウ%1").arg(expected[static_cast<std::size_t>(row)].record));
    }
}

TEST_F(SearchDialogTest, TheSearchFieldIsNamedForScreenReaders) {
    SearchDialog dialog(search, captions);
    // Asks the accessibility interface, as a screen reader does, so the name counts however the
    // widget comes by it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog.Query)->text(QAccessible::Name),
              QStringLiteral("検索"));
}

}  // namespace
}  // namespace kanadex
