#include "contacts/vcard_import_dialog.h"

#include "support/cp932.h"
#include "support/temp_dir.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kanadex {
namespace {

std::vector<VCard> Cards(std::initializer_list<const char*> fixtures) {
    std::vector<VCard> cards;
    for (const char* fixture : fixtures) {
        const std::vector<VCard> read =
            ReadVCards(test::ReadBytes(std::string(KANADEX_VCARD_DIR) + "/" + fixture));
        cards.insert(cards.end(), read.begin(), read.end());
    }
    return cards;
}

const LineList kFile = {test::Cp932("0,あ,電話,FAX,メール,携帯,メモ"),
                        test::Cp932("あ,青木 一郎,000-0000-0101,,,,")};

QString Cell(const VCardImportDialog& dialog, int row, int column) {
    return dialog.Preview->model()->index(row, column).data().toString();
}

TEST(VCardImportDialogTest, PreviewShowsEachCardAsItWouldBeFiled) {
    VCardImportDialog dialog(Cards({"duplicates.vcf", "no-reading.vcf", "rfc6350-4.0.vcf"}),
                             ContactsHeaderFrom(kFile), kFile, IdentityStore(), "1");
    const QAbstractItemModel& preview = *dialog.Preview->model();
    ASSERT_EQ(preview.rowCount(), 5);
    ASSERT_EQ(preview.columnCount(), 8);
    EXPECT_EQ(preview.headerData(3, Qt::Horizontal).toString(), QStringLiteral("電話"));
    EXPECT_EQ(preview.headerData(6, Qt::Horizontal).toString(), QStringLiteral("携帯"));
    const QStringList park = {"朴 雪", "ぱく ゆき", "は", "+81-3-4444-5555", "", "park@example.jp",
                              "", "追加"};
    for (int column = 0; column < 8; ++column) {
        EXPECT_EQ(Cell(dialog, 4, column), park[column]) << column;
    }
    EXPECT_EQ(Cell(dialog, 0, 7), QStringLiteral("重複"));
    EXPECT_EQ(Cell(dialog, 1, 7), QStringLiteral("追加"));
    EXPECT_EQ(Cell(dialog, 2, 7), QStringLiteral("重複"));
    EXPECT_EQ(Cell(dialog, 3, 7), QStringLiteral("読み込まない (Shift-JIS にない文字: 🎉 (U+1F389))"));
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

    dialog.FieldChoices[0]->setCurrentText(QStringLiteral("携帯"));
    EXPECT_EQ(Cell(dialog, 0, 3), QStringLiteral("090-2222-3333"));
    EXPECT_EQ(dialog.Plan().cards[0].record.details[0], "090-2222-3333");
    dialog.FieldChoices[1]->setCurrentText(QStringLiteral("なし"));
    EXPECT_EQ(Cell(dialog, 0, 4), QString());

    dialog.Substitute->setChecked(true);
    EXPECT_EQ(Cell(dialog, 2, 7), QStringLiteral("追加 (〓: 🎉 (U+1F389))"));
    EXPECT_EQ(dialog.Plan().cards[2].outcome, CardOutcome::New);
    EXPECT_EQ(dialog.Plan().UnknownKeys(), 1u);
}

TEST(VCardImportDialogTest, NothingNewLeavesNothingToConfirm) {
    VCardImportDialog dialog(Cards({"duplicates.vcf"}), ContactsHeaderFrom(kFile),
                             {kFile[0], kFile[1], test::Cp932("も,森 花,000-0000-9999,,,,")}, IdentityStore(), "1");
    EXPECT_FALSE(dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
}

// The tab for every card, the tab of the cards without a reading, and per row a reading typed
// (the key follows it) or a tab chosen.
TEST(VCardImportDialogTest, TabsAndReadingsAreChosenForAllOrPerRow) {
    const LineList file = {test::Cp932("0,あ,電話,FAX,メール,携帯,メモ"), test::Cp932("0,家族"),
                           test::Cp932("0,仕事")};
    VCardImportDialog dialog(Cards({"rfc6350-4.0.vcf", "no-reading.vcf"}),
                             ContactsHeaderFrom(file), file, IdentityStore(), "2");
    dialog.Substitute->setChecked(true);
    const auto key = [&](int row) { return dialog.Plan().cards.at(row).record.key; };
    EXPECT_EQ(key(0), test::Cp932("は"));
    EXPECT_EQ(key(1), "2");  // the tab the window remembered for cards without a reading
    EXPECT_EQ(Cell(dialog, 1, VCardImportDialog::kKeyColumn), QStringLiteral("2 仕事"));

    dialog.UnknownChoice->setCurrentIndex(dialog.UnknownChoice->findData(QByteArray("1")));
    EXPECT_EQ(key(1), "1");
    EXPECT_EQ(dialog.UnknownKey(), "1");

    dialog.Preview->model()->setData(
        dialog.Preview->model()->index(1, VCardImportDialog::kReadingColumn),
        QStringLiteral("すみす"));
    EXPECT_EQ(key(1), test::Cp932("す"));
    EXPECT_EQ(dialog.Plan().cards.at(1).line.substr(0, 3), test::Cp932("す,"));
    dialog.SetRowKey(0, "2");
    EXPECT_EQ(key(0), "2");

    dialog.TabChoice->setCurrentIndex(dialog.TabChoice->findData(QByteArray("1")));
    EXPECT_EQ(key(0), "1");
    EXPECT_EQ(key(1), "1");
}

}  // namespace
}  // namespace kanadex
