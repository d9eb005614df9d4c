/*
 * Works VCardImportDialog as a user would, with cards read from fixture files and a small contacts
 * file in code page 932. Input goes in through the combo boxes, the check box, the preview's model
 * or real key presses. The outcome is read back from the preview's cells, the line of counts, the
 * OK button and Plan(), which have to agree. Rows of the preview and entries of Plan().cards share
 * one index, following the order in which the cards were loaded.
 */
#include "contacts/vcard_import_dialog.h"

#include "support/cp932.h"
#include "support/temp_dir.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kanadex {
namespace {

// Joins the cards of the fixtures in the order given. Row numbers in the tests count across all
// the files, so reordering or adding a fixture shifts them.
std::vector<VCard> Cards(std::initializer_list<const char*> fixtures) {
    std::vector<VCard> cards;
    for (const char* fixture : fixtures) {
        const std::vector<VCard> read =
            ReadVCards(test::ReadBytes(std::string(KANADEX_VCARD_DIR) + "/" + fixture));
        cards.insert(cards.end(), read.begin(), read.end());
    }
    return cards;
}

// The header gives the columns that card fields can go to. The one contact below it is there for a
// card to duplicate.
const LineList kFile = {test::Cp932("0,あ,電話,FAX,メール,携帯,メモ"),
                        test::Cp932("あ,青木 一郎,000-0000-0101,,,,")};

// Reads the text the view would show. A row or column that does not exist gives an empty string,
// so an expected empty cell does not prove that the cell is there.
QString Cell(const VCardImportDialog& dialog, int row, int column) {
    return dialog.Preview->model()->index(row, column).data().toString();
}

TEST(VCardImportDialogTest, PreviewShowsEachCardAsItWouldBeFiled) {
    VCardImportDialog dialog(Cards({"duplicates.vcf", "no-reading.vcf", "rfc6350-4.0.vcf"}),
                             ContactsHeaderFrom(kFile), kFile, IdentityStore(), "1");
    const QAbstractItemModel& preview = *dialog.Preview->model();
    ASSERT_EQ(preview.rowCount(), 5);
    // Name, reading and key, then the four columns from 電話 to 携帯, then the outcome. メモ has no
    // column here.
    ASSERT_EQ(preview.columnCount(), 8);
    EXPECT_EQ(preview.headerData(3, Qt::Horizontal).toString(), QStringLiteral("電話"));
    EXPECT_EQ(preview.headerData(6, Qt::Horizontal).toString(), QStringLiteral("携帯"));
    // The reading starts with ぱ but the key is は: the key is the plain kana, without the sound
    // mark. The phone number is kept as the card has it.
    const QStringList park = {"朴 雪", "ぱく ゆき", "は", "+81-3-4444-5555", "", "park@example.jp",
                              "", "追加"};
    for (int column = 0; column < 8; ++column) {
        EXPECT_EQ(Cell(dialog, 4, column), park[column]) << column;
    }
    EXPECT_EQ(Cell(dialog, 0, 7), QStringLiteral("重複"));
    EXPECT_EQ(Cell(dialog, 1, 7), QStringLiteral("追加"));
    EXPECT_EQ(Cell(dialog, 2, 7), QStringLiteral("重複"));
    EXPECT_EQ(Cell(dialog, 3, 7), QStringLiteral("読み込まない (Shift-JIS にない文字: 🎉 (U+1F389))"));
    // The parts add up to the five cards: rows 1 and 4 are added, 0 and 2 are duplicates, and 3 is
    // left out. The key 「1」 at the end is the constructor's last argument, the place for cards
    // without a reading.
    EXPECT_EQ(dialog.Counts->text(),
              QStringLiteral("5 件のうち 追加 2 件、更新 0 件、重複 2 件、Shift-JIS にない文字のため"
                             "読み込まない 1 件、名前のない 0 件。読みの分からない 0 件はキー「1」"
                             "に入ります。"));
    EXPECT_TRUE(dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
}

TEST(VCardImportDialogTest, ChoicesChangeThePlan) {
    VCardImportDialog dialog(Cards({"iphone-3.0.vcf", "no-reading.vcf"}),
                             ContactsHeaderFrom(kFile), kFile, IdentityStore(), "1");
    EXPECT_EQ(Cell(dialog, 0, 3), QStringLiteral("03-2222-3333"));

    // Choice 0 feeds column 3 and details[0], and choice 1 feeds column 4: the preview has three
    // columns before the first field.
    dialog.FieldChoices[0]->setCurrentText(QStringLiteral("携帯"));
    EXPECT_EQ(Cell(dialog, 0, 3), QStringLiteral("090-2222-3333"));
    // The plan has to change along with the preview, or the user would confirm something other
    // than what is shown.
    EXPECT_EQ(dialog.Plan().cards[0].record.details[0], "090-2222-3333");
    dialog.FieldChoices[1]->setCurrentText(QStringLiteral("なし"));
    EXPECT_EQ(Cell(dialog, 0, 4), QString());

    dialog.Substitute->setChecked(true);
    // The character is replaced by 〓 and the card comes in, but the cell still names what was
    // lost.
    EXPECT_EQ(Cell(dialog, 2, 7), QStringLiteral("追加 (〓: 🎉 (U+1F389))"));
    EXPECT_EQ(dialog.Plan().cards[2].outcome, CardOutcome::New);
    // This card has no reading, so it joins the count of unknown keys once it can be stored.
    EXPECT_EQ(dialog.Plan().UnknownKeys(), 1u);
}

// The third line adds 森 花 to the file, so that each card of the fixture is already there. With
// nothing to add, OK must be off.
TEST(VCardImportDialogTest, NothingNewLeavesNothingToConfirm) {
    VCardImportDialog dialog(Cards({"duplicates.vcf"}), ContactsHeaderFrom(kFile),
                             {kFile[0], kFile[1], test::Cp932("も,森 花,000-0000-9999,,,,")}, IdentityStore(), "1");
    EXPECT_FALSE(dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
}

// The tab for every card, the tab of the cards without a reading, and per row a reading typed
// (the key follows it) or a tab chosen.
TEST(VCardImportDialogTest, TabsAndReadingsAreChosenForAllOrPerRow) {
    // The later lines with key 0 name tabs, and a tab's key is its number among them: 仕事 is the
    // second, so its key is 2.
    const LineList file = {test::Cp932("0,あ,電話,FAX,メール,携帯,メモ"), test::Cp932("0,家族"),
                           test::Cp932("0,仕事")};
    VCardImportDialog dialog(Cards({"rfc6350-4.0.vcf", "no-reading.vcf"}),
                             ContactsHeaderFrom(file), file, IdentityStore(), "2");
    // Without substitution the card that has no reading would be left out for its character
    // outside Shift-JIS.
    dialog.Substitute->setChecked(true);
    // Asks for the plan anew at each call, so it sees the choices made so far.
    const auto key = [&](int row) { return dialog.Plan().cards.at(row).record.key; };
    EXPECT_EQ(key(0), test::Cp932("は"));
    EXPECT_EQ(key(1), "2");  // the tab the window remembered for cards without a reading
    EXPECT_EQ(Cell(dialog, 1, VCardImportDialog::kKeyColumn), QStringLiteral("2 仕事"));

    // Finds the tab by its key, not by its label. An unknown key would give -1 and clear the
    // choice.
    dialog.UnknownChoice->setCurrentIndex(dialog.UnknownChoice->findData(QByteArray("1")));
    EXPECT_EQ(key(1), "1");
    EXPECT_EQ(dialog.UnknownKey(), "1");

    dialog.Preview->model()->setData(
        dialog.Preview->model()->index(1, VCardImportDialog::kReadingColumn),
        QStringLiteral("すみす"));
    // The typed reading すみす now decides the key, ahead of the tab chosen for cards without a
    // reading.
    EXPECT_EQ(key(1), test::Cp932("す"));
    // す takes two bytes in code page 932, so with the comma the line's start is three bytes.
    EXPECT_EQ(dialog.Plan().cards.at(1).line.substr(0, 3), test::Cp932("す,"));
    dialog.SetRowKey(0, "2");
    // A tab set on the row wins over its reading, which gave は.
    EXPECT_EQ(key(0), "2");

    // The choice for all cards, made last, replaces both the key set on row 0 and the one that row
    // 1 got from its reading.
    dialog.TabChoice->setCurrentIndex(dialog.TabChoice->findData(QByteArray("1")));
    EXPECT_EQ(key(0), "1");
    EXPECT_EQ(key(1), "1");
}

// Opens the editor of a cell as a user does, with F2 on it, lets edit act on the editor, and
// commits with Enter.
void EditCell(VCardImportDialog& dialog, int row, int column,
              const std::function<void(QWidget&)>& edit) {
    // F2 opens the editor of the current cell, so the cell has to be made current first.
    dialog.Preview->setCurrentIndex(dialog.Preview->model()->index(row, column));
    QTest::keyClick(dialog.Preview, Qt::Key_F2);
    // The view puts its editor inside the viewport. This takes the first child widget found, so no
    // other editor may be open.
    QWidget* editor = dialog.Preview->viewport()->findChild<QWidget*>();
    // A failed ASSERT leaves this function but not the test that called it.
    ASSERT_NE(editor, nullptr);
    edit(*editor);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits once the editor has seen the key.
    QCoreApplication::processEvents();
}

// A reading typed in the view (through the input method, as kana come) moves the card to the
// key the reading starts with, and a tab chosen in the key's editor moves it there; either way
// only that row is shown anew.
TEST(VCardImportDialogTest, AReadingOrTabEditedInTheViewMovesThatRowAlone) {
    const LineList file = {test::Cp932("0,あ,電話,FAX,メール,携帯,メモ"), test::Cp932("0,家族"),
                           test::Cp932("0,仕事")};
    const struct {
        const char* what;
        int column;
        std::function<void(QWidget&)> edit;
        std::string key;
        QString keyShown;
    } kCases[] = {
        {"reading", VCardImportDialog::kReadingColumn,
         [](QWidget& editor) {
             ASSERT_NE(qobject_cast<QLineEdit*>(&editor), nullptr);
             // Sends the text as an input method commits it, not as key presses.
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("すみす"));
             QApplication::sendEvent(&editor, &commit);
         },
         test::Cp932("す"), QStringLiteral("す")},
        {"tab", VCardImportDialog::kKeyColumn,
         [](QWidget& editor) {
             auto* tabs = qobject_cast<QComboBox*>(&editor);
             ASSERT_NE(tabs, nullptr);
             tabs->setCurrentIndex(tabs->findData(QByteArray("2")));
         },
         "2", QStringLiteral("2 仕事")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        VCardImportDialog dialog(Cards({"rfc6350-4.0.vcf", "no-reading.vcf"}),
                                 ContactsHeaderFrom(file), file, IdentityStore(), "1");
        dialog.Substitute->setChecked(true);
        dialog.show();
        const std::string parkKey = dialog.Plan().cards.at(0).record.key;
        // The spies start after the set-up, which changes the model too, so that they count what
        // the edit alone causes.
        QSignalSpy changed(dialog.Preview->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(dialog.Preview->model(), &QAbstractItemModel::modelReset);

        EditCell(dialog, 1, c.column, c.edit);
        EXPECT_EQ(dialog.Plan().cards.at(1).record.key, c.key);
        // The line must start with the key and a comma: three bytes for す, two for "2".
        EXPECT_EQ(dialog.Plan().cards.at(1).line.substr(0, c.key.size() + 1), c.key + ",");
        EXPECT_EQ(Cell(dialog, 1, VCardImportDialog::kKeyColumn), c.keyShown);
        EXPECT_EQ(dialog.Plan().cards.at(0).record.key, parkKey);
        // A reset would make the view drop its current cell and any open editor, so the change has
        // to arrive as dataChanged.
        EXPECT_EQ(reset.size(), 0);
        ASSERT_EQ(changed.size(), 1);
        // The signal's first two arguments are the top left and bottom right cells; both in row 1
        // means that no other row is redrawn.
        EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
        EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    }
}

// Space on a row's check box takes a new card or an update out of the import and back; a
// duplicate or a card that cannot be stored has no check box and stays out.
TEST(VCardImportDialogTest, RowsAreTickedAndUntickedInTheView) {
    VCardImportDialog dialog(Cards({"duplicates.vcf", "no-reading.vcf", "rfc6350-4.0.vcf"}),
                             ContactsHeaderFrom(kFile), kFile, IdentityStore(), "1");
    dialog.show();
    const auto added = [&] {
        // Cuts the number out of the counts: after "追加 " comes "2 件、更新…", and the part before the
        // next space is "2".
        return dialog.Counts->text().section(QStringLiteral("追加 "), 1).section(' ', 0, 0);
    };
    ASSERT_EQ(added(), QStringLiteral("2"));
    const struct {
        int row;
        bool chosen;  // the card's, after Space
        const char* added;
        bool ok;
    } kSteps[] = {
        {1, false, "1", true},  {4, false, "0", false}, {0, true, "0", false},
        {3, true, "0", false},  {4, true, "1", true},   {1, true, "2", true},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.row);
        dialog.Preview->setCurrentIndex(dialog.Preview->model()->index(step.row, 0));
        QTest::keyClick(dialog.Preview, Qt::Key_Space);
        const ImportCard& card = dialog.Plan().cards.at(static_cast<std::size_t>(step.row));
        EXPECT_EQ(card.chosen, step.chosen);
        const QVariant tick = dialog.Preview->model()->index(step.row, 0).data(Qt::CheckStateRole);
        if (card.outcome == CardOutcome::New) {
            EXPECT_EQ(tick.toInt(), step.chosen ? Qt::Checked : Qt::Unchecked);
        } else {
            // No check state at all, rather than an unchecked one, is what keeps the view from
            // drawing a box.
            EXPECT_FALSE(tick.isValid());
        }
        EXPECT_EQ(added(), QString::fromLatin1(step.added));
        EXPECT_EQ(dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled(), step.ok);
    }
}

// A screen reader reads the preview as a table: each cell by its text, and the first cell of a
// card that can come in as a check box, ticked or not.
TEST(VCardImportDialogTest, AScreenReaderHearsEachCellAndItsTick) {
    VCardImportDialog dialog(Cards({"duplicates.vcf", "no-reading.vcf", "rfc6350-4.0.vcf"}),
                             ContactsHeaderFrom(kFile), kFile, IdentityStore(), "1");
    dialog.show();
    QAccessibleInterface* preview = QAccessible::queryAccessibleInterface(dialog.Preview);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->role(), QAccessible::Table);
    QAccessibleTableInterface* table = preview->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 5);
    EXPECT_EQ(table->columnCount(), 8);
    EXPECT_EQ(table->columnDescription(1), QStringLiteral("読み"));
    const struct {
        int row;
        bool checkable;
    } kRows[] = {{0, false}, {1, true}, {3, false}, {4, true}};
    for (const auto& r : kRows) {
        SCOPED_TRACE(r.row);
        for (int column = 0; column < 8; ++column) {
            // A cell's accessible name must be the text shown, whatever the column, the outcome
            // included.
            EXPECT_EQ(table->cellAt(r.row, column)->text(QAccessible::Name),
                      Cell(dialog, r.row, column));
        }
        const QAccessible::State state = table->cellAt(r.row, 0)->state();
        EXPECT_EQ(state.checkable, r.checkable);
        // Nothing has been unticked yet, so each row with a check box is also ticked.
        EXPECT_EQ(state.checked, r.checkable);
    }
    EXPECT_EQ(table->cellAt(4, 0)->text(QAccessible::Name), QStringLiteral("朴 雪"));

    dialog.Preview->setCurrentIndex(dialog.Preview->model()->index(4, 0));
    QTest::keyClick(dialog.Preview, Qt::Key_Space);
    // After Space the cell is still a check box but no longer ticked. The state is asked for again
    // because the one read earlier is a copy.
    EXPECT_TRUE(table->cellAt(4, 0)->state().checkable);
    EXPECT_FALSE(table->cellAt(4, 0)->state().checked);
}

}  // namespace
}  // namespace kanadex
