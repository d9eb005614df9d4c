#include "main_window/tform1.h"

#include "contacts/vcard_import_dialog.h"
#include "data_window.h"
#include "main_window/page_state.h"
#include "options/file_chooser.h"

#include <QPushButton>
#include <QTest>

namespace kanadex {
namespace {

class Contacts : public test::DataWindowTest {
protected:
    void TearDown() override {
        SetVCardImportAnswer({});
        SetFileChooserHandler({});
        test::DataWindowTest::TearDown();
    }

    void Choose(const std::string& path) {
        SetFileChooserHandler([path](const ChooserStart& start) -> std::optional<QString> {
            EXPECT_EQ(start.pattern, QStringLiteral("*.vcf"));
            return QString::fromStdString(path);
        });
    }
};

std::string Fixture(const std::string& name) {
    return std::string(KANADEX_VCARD_DIR) + "/" + name;
}

const std::string kBook = test::FileOf(
    {"0,あ,電話,FAX,メール,携帯,メモ", "0,家族", "あ,青木 一郎,000-0000-0101,,,,"});

// A card without a reading goes under the group key 1, the page the window opens on: it shows
// there at once, and one undo takes the whole import back.
TEST_F(Contacts, ImportIsOneSaveShownOnThePageAndOneUndo) {
    const auto form = Open(kBook);
    ASSERT_EQ(CurrentKey, "1");
    Choose(Fixture("no-reading.vcf"));
    SetVCardImportAnswer([](VCardImportDialog& dialog) {
        dialog.Substitute->setChecked(true);
        QTest::mouseClick(dialog.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    form->mnuImportVCards->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // In collation order the group key sorts before the kana.
    EXPECT_EQ(test::ReadBytes(data()),
              test::FileOf({"0,あ,電話,FAX,メール,携帯,メモ", "0,家族",
                            "1,Smith John,,,,090-5555-6666,Meeting on Mondays、 Tuesdays 〓<BR>see you",
                            "あ,青木 一郎,000-0000-0101,,,,"}));
    EXPECT_EQ(Names(*form), QStringList{QStringLiteral("Smith John")});
    EXPECT_TRUE(form->mnuUndo->isEnabled());

    form->mnuUndo->trigger();
    EXPECT_EQ(test::ReadBytes(data()), kBook);
    EXPECT_TRUE(Names(*form).isEmpty());
    form->mnuRedo->trigger();
    EXPECT_EQ(Names(*form), QStringList{QStringLiteral("Smith John")});
}

TEST_F(Contacts, CancelOrABrokenFileWritesNothing) {
    const auto form = Open(kBook);
    Choose(Fixture("rfc6350-4.0.vcf"));
    SetVCardImportAnswer([](VCardImportDialog& dialog) { dialog.reject(); });
    form->mnuImportVCards->trigger();
    EXPECT_EQ(test::ReadBytes(data()), kBook);

    test::WriteBytes(dir.File("broken.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\n");
    Choose(dir.File("broken.vcf"));
    SetVCardImportAnswer([](VCardImportDialog&) { ADD_FAILURE() << "no dialog"; });
    form->mnuImportVCards->trigger();
    EXPECT_EQ(errors, QStringList{QString::fromStdString(
                          dir.File("broken.vcf") + ": 1 行目: END:VCARD のない vCard です.")});
    EXPECT_EQ(test::ReadBytes(data()), kBook);
    EXPECT_FALSE(form->mnuUndo->isEnabled());
}

// A card as Google Contacts writes a name typed in kanji, without furigana, is filed under its
// family name's reading, shown in the preview as a guess, and the page や lists it.
TEST_F(Contacts, ACardWithoutFuriganaIsFiledByItsGuessedReading) {
    const auto form = Open(kBook);
    test::WriteBytes(dir.File("google.vcf"),
                     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:山田 太郎\r\nN:山田;太郎;;;\r\n"
                     "TEL;TYPE=CELL:090-1111-2222\r\nEND:VCARD\r\n");
    Choose(dir.File("google.vcf"));
    QString reading;
    QString tip;
    SetVCardImportAnswer([&](VCardImportDialog& dialog) {
        reading = dialog.Preview->item(0, 1)->text();
        tip = dialog.Preview->item(0, 1)->toolTip();
        QTest::mouseClick(dialog.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    form->mnuImportVCards->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(reading, QStringLiteral("やまだ"));
    EXPECT_EQ(tip, QStringLiteral("推測した読み"));
    EXPECT_NE(test::ReadBytes(data()).find(test::Cp932("や,山田 太郎,")), std::string::npos);

    form->TabControl1->setCurrentIndex(7);
    form->TabControl1Change();
    EXPECT_EQ(Names(*form), QStringList{QStringLiteral("山田 太郎")});
}

// With each name's reading, which the program guessed, for phones to sort by.
TEST_F(Contacts, ExportWritesTheDataSetInUse) {
    const auto form = Open(kBook);
    Choose(dir.File("out.vcf"));
    form->mnuExportVCards->trigger();
    EXPECT_TRUE(errors.isEmpty());
    const std::string out = test::ReadBytes(dir.File("out.vcf"));
    EXPECT_NE(out.find("FN:青木 一郎\r\nN:青木;一郎;;;\r\nX-PHONETIC-LAST-NAME:あおき\r\n"
                       "X-PHONETIC-FIRST-NAME:いちろう\r\nTEL;TYPE=VOICE:000-0000-0101\r\n"),
              std::string::npos)
        << out;
}

}  // namespace
}  // namespace kanadex
