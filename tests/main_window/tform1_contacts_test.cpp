#include "main_window/tform1.h"

#include "contacts/vcard_import_dialog.h"
#include "data_window.h"
#include "main_window/page_state.h"
#include "editing/show_modal.h"
#include "editing/tform3.h"
#include "options/file_chooser.h"
#include "readings/name_readings.h"
#include "support/every_turn.h"
#include "ui/question_box.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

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
                            "1,John Smith,,,,090-5555-6666,Meeting on Mondays、 Tuesdays 〓<BR>see you",
                            "あ,青木 一郎,000-0000-0101,,,,"}));
    EXPECT_EQ(Names(*form), QStringList{QStringLiteral("John Smith")});
    EXPECT_TRUE(form->mnuUndo->isEnabled());

    form->mnuUndo->trigger();
    EXPECT_EQ(test::ReadBytes(data()), kBook);
    EXPECT_TRUE(Names(*form).isEmpty());
    form->mnuRedo->trigger();
    EXPECT_EQ(Names(*form), QStringList{QStringLiteral("John Smith")});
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
                          dir.File("broken.vcf") + ": 1 行目: END:VCARD のない vCard です。何も読み込んでいません。その行を直すか、連絡先を書き出し直してからもう一度読み込んでください.")});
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
    bool greyed = false;
    SetVCardImportAnswer([&](VCardImportDialog& dialog) {
        const QModelIndex cell = dialog.Preview->model()->index(0, 1);
        reading = cell.data().toString();
        tip = cell.data(Qt::ToolTipRole).toString();
        greyed = cell.data(Qt::ForegroundRole).value<QColor>() ==
                 dialog.Preview->palette().color(QPalette::PlaceholderText);
        QTest::mouseClick(dialog.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    form->mnuImportVCards->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(reading, QStringLiteral("やまだ"));
    EXPECT_EQ(tip, QStringLiteral("推測した読み"));
    EXPECT_TRUE(greyed);
    EXPECT_NE(test::ReadBytes(data()).find(test::Cp932("や,山田 太郎,")), std::string::npos);

    form->TabControl1->setCurrentIndex(7);
    form->TabControl1Change();
    EXPECT_EQ(Names(*form), QStringList{QStringLiteral("山田 太郎")});
}

// A reading typed in the preview files the card by it, and stays the name's reading for the
// search and the name list, ahead of the dictionary's guess.
TEST_F(Contacts, AReadingTypedInThePreviewIsTheNamesReadingFromThenOn) {
    const auto form = Open(kBook);
    test::WriteBytes(dir.File("kitou.vcf"),
                     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:鬼頭;健;;;\r\nTEL:090-3\r\nEND:VCARD\r\n");
    Choose(dir.File("kitou.vcf"));
    SetVCardImportAnswer([](VCardImportDialog& dialog) {
        dialog.Preview->model()->setData(dialog.Preview->model()->index(0, 1),
                                         QStringLiteral("きとう けん"));
        dialog.accept();
    });
    form->mnuImportVCards->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_NE(test::ReadBytes(data()).find(test::Cp932("き,鬼頭 健,")), std::string::npos);
    const std::optional<NameReading>& reading = ProgramReadings().Of(test::Cp932("鬼頭 健"));
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->text, "きとう けん");
    EXPECT_FALSE(reading->guessed);
}

// The export asks for a file to write, named after the data set, never one of the program's
// own, and over another file only when the user says so.
TEST_F(Contacts, ExportChoosesAFileToSaveAndAsksBeforeReplacing) {
    const auto form = Open(kBook);
    std::vector<ChooserStart> starts;
    std::string answer = dir.File("out");
    SetFileChooserHandler([&](const ChooserStart& start) -> std::optional<QString> {
        starts.push_back(start);
        return QString::fromStdString(answer);
    });
    QStringList questions;
    bool replace = false;
    SetQuestionBoxHandler([&](const QString& text) {
        questions << text;
        return replace;
    });
    QStringList notices;
    SetNoticeHandler([&](const QString& text) { notices << text; });

    form->mnuExportVCards->trigger();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].save);
    EXPECT_TRUE(starts[0].saveName.endsWith(QStringLiteral(".vcf")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(notices, QStringList{QStringLiteral("1 件を書き出しました")});
    const std::string out = test::ReadBytes(dir.File("out.vcf"));
    // With each name's reading, which the program guessed, for phones to sort by.
    EXPECT_NE(out.find("FN:青木 一郎\r\nN:青木;一郎;;;\r\nX-PHONETIC-LAST-NAME:あおき\r\n"
                       "X-PHONETIC-FIRST-NAME:いちろう\r\n"),
              std::string::npos)
        << out;
    EXPECT_TRUE(questions.isEmpty());

    // Again: the file is there now, and the user keeps it.
    test::WriteBytes(dir.File("out.vcf"), "mine");
    form->mnuExportVCards->trigger();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(test::ReadBytes(dir.File("out.vcf")), "mine");
    replace = true;
    form->mnuExportVCards->trigger();
    EXPECT_NE(test::ReadBytes(dir.File("out.vcf")), "mine");

    // The data file in use is refused, whatever the user would answer.
    answer = data();
    errors.clear();
    form->mnuExportVCards->trigger();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(test::ReadBytes(data()), kBook);
    SetQuestionBoxHandler({});
    SetNoticeHandler({});
}

// A card of someone the file knows, with a new number, updates the record: shown as 更新 with
// the old and the new value, undone in one step.
TEST_F(Contacts, ChangedCardUpdatesItsRecord) {
    const auto form = Open(kBook);
    test::WriteBytes(dir.File("aoki.vcf"),
                     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:青木;一郎;;;\r\nTEL:000-0000-0101\r\n"
                     "TEL;TYPE=CELL:090-1\r\nEND:VCARD\r\n");
    Choose(dir.File("aoki.vcf"));
    QString outcome;
    SetVCardImportAnswer([&](VCardImportDialog& dialog) {
        outcome = dialog.Preview->model()
                      ->index(0, VCardImportDialog::kOutcomeColumn)
                      .data()
                      .toString();
        dialog.accept();
    });
    form->mnuImportVCards->trigger();
    EXPECT_EQ(outcome, QStringLiteral("更新: 携帯  → 090-1"));
    EXPECT_EQ(test::ReadBytes(data()),
              test::FileOf({"0,あ,電話,FAX,メール,携帯,メモ", "0,家族",
                            "あ,青木 一郎,000-0000-0101,,,090-1,"}));
    form->mnuUndo->trigger();
    EXPECT_EQ(test::ReadBytes(data()), kBook);

    // Unticked, it changes nothing.
    SetVCardImportAnswer([](VCardImportDialog& dialog) {
        dialog.Preview->model()->setData(dialog.Preview->model()->index(0, 0), Qt::Unchecked,
                                         Qt::CheckStateRole);
        EXPECT_FALSE(dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
        dialog.accept();
    });
    form->mnuImportVCards->trigger();
    EXPECT_EQ(test::ReadBytes(data()), kBook);
}

// A record that came from a card goes out with the card's UID, also after an edit in the window.
TEST_F(Contacts, EditedRecordKeepsTheUidItCameWith) {
    const auto form = Open(kBook);
    test::WriteBytes(dir.File("in.vcf"),
                     "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-42\r\nN:井上;陽;;;\r\n"
                     "X-PHONETIC-LAST-NAME:いのうえ\r\nTEL:000-42\r\nEND:VCARD\r\n");
    Choose(dir.File("in.vcf"));
    SetVCardImportAnswer([](VCardImportDialog& dialog) { dialog.accept(); });
    form->mnuImportVCards->trigger();
    ClickTab(*form, 0);
    ASSERT_TRUE(form->ListBox1->count() > 0);
    QTest::mouseClick(form->Button2, Qt::LeftButton);  // い
    ASSERT_EQ(Names(*form), QStringList{QStringLiteral("井上 陽")});
    SetTForm3Answer([](TForm3& dialog) {
        dialog.Memo1->setPlainText(QStringLiteral("新しいメモ"));
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    form->mnuEdit->trigger();
    SetTForm3Answer({});
    ASSERT_NE(test::ReadBytes(data()).find(test::Cp932("新しいメモ")), std::string::npos);

    Choose(dir.File("out.vcf"));
    SetNoticeHandler([](const QString&) {});
    form->mnuExportVCards->trigger();
    SetNoticeHandler({});
    const std::string out = test::ReadBytes(dir.File("out.vcf"));
    EXPECT_NE(out.find("UID:phone-42\r\nFN:井上 陽\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("X-PHONETIC-LAST-NAME:いのうえ\r\n"), std::string::npos) << out;
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// An address book of many records and a file of as many new cards, each with its reading.
std::string ManyRecords(int records) {
    std::string bytes = kBook;
    for (int i = 0; i < records; ++i) {
        bytes +=
            test::Cp932("あ,Person " + std::to_string(i) + ",03-" + std::to_string(i) + ",,,,") +
            "\r\n";
    }
    return bytes;
}

std::string ManyCards(int cards) {
    std::string vcards;
    for (int i = 0; i < cards; ++i) {
        const std::string n = std::to_string(i);
        vcards += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Card;" + n + ";;;\r\nFN:Card " + n +
                  "\r\nX-PHONETIC-LAST-NAME:かーど\r\nTEL;TYPE=CELL:090-" + n + "\r\nEND:VCARD\r\n";
    }
    return vcards;
}

// The progress dialog of work running behind the window, and what it says.
QString WorkShown(const QWidget& form) {
    const auto* bar = form.findChild<QProgressBar*>();
    return bar != nullptr ? bar->window()->findChild<QLabel*>()->text() : QString();
}

constexpr int kManyRecords = 20'000;
constexpr int kManyCards = 5'000;

// Reading the cards and building the preview run behind a progress dialog while the window's
// event loop turns; ｷｬﾝｾﾙ in either leaves the file byte for byte as it was and opens no preview.
TEST_F(Contacts, CancelWhileALargeImportIsReadOrPlannedChangesNothing) {
    const auto form = Open(ManyRecords(kManyRecords));
    const std::string book = test::ReadBytes(data());
    test::WriteBytes(dir.File("many.vcf"), ManyCards(kManyCards));
    Choose(dir.File("many.vcf"));
    SetVCardImportAnswer([](VCardImportDialog&) { ADD_FAILURE() << "no preview"; });
    const QString reading = QStringLiteral("vCard を読み込んでいます…");
    const QString planning = QStringLiteral("プレビューを作っています…");
    const QString cancelling = QStringLiteral("キャンセルしています…");
    const struct {
        QString step;
        QStringList shown;  // by the progress, in turn
    } kCases[] = {{reading, {reading, cancelling}}, {planning, {reading, planning, cancelling}}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.step.toStdString());
        QStringList shown;
        const test::EveryTurn turn([&] {
            const QString now = WorkShown(*form);
            if (!now.isEmpty() && (shown.isEmpty() || shown.back() != now)) {
                shown << now;
            }
            if (now == c.step) {
                form->findChild<QProgressBar*>()->window()->findChild<QPushButton*>()->click();
            }
        });
        form->mnuImportVCards->trigger();
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        EXPECT_EQ(test::ReadBytes(data()), book);
        EXPECT_FALSE(form->mnuUndo->isEnabled());
    }
}

// The whole of a large import still makes one save and one step to take back, with the window's
// loop turning while its parts run; the progress goes away with the work.
TEST_F(Contacts, LargeImportIsOneSaveAndOneUndoStep) {
    const auto form = Open(ManyRecords(kManyRecords));
    const std::string book = test::ReadBytes(data());
    test::WriteBytes(dir.File("many.vcf"), ManyCards(kManyCards));
    Choose(dir.File("many.vcf"));
    std::size_t planned = 0;
    SetVCardImportAnswer([&](VCardImportDialog& dialog) {
        planned = dialog.Plan().Count(CardOutcome::New);
        dialog.accept();
    });
    QStringList seen;
    const test::EveryTurn turn([&] {
        if (const QString shown = WorkShown(*form); !shown.isEmpty() && !seen.contains(shown)) {
            seen << shown;
        }
    });
    form->mnuImportVCards->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(planned, static_cast<std::size_t>(kManyCards));
    EXPECT_TRUE(seen.contains(QStringLiteral("vCard を読み込んでいます…")))
        << seen.join(" ").toStdString();
    EXPECT_EQ(WorkShown(*form), QString());
    const std::string imported = test::ReadBytes(data());
    EXPECT_EQ(std::count(imported.begin(), imported.end(), '\n'),
              std::count(book.begin(), book.end(), '\n') + kManyCards);

    ASSERT_TRUE(form->mnuUndo->isEnabled());
    form->mnuUndo->trigger();
    EXPECT_EQ(test::ReadBytes(data()), book);
    EXPECT_FALSE(form->mnuUndo->isEnabled());
}

// Each data set keeps the tab for cards without a reading in the settings file; one its file
// shows no tab for is the first group tab.
TEST_F(Contacts, TheTabForCardsWithoutAReadingIsKeptPerDataSet) {
    test::WriteBytes(dir.File("kanadex.INI"),
                     "[Kanadex]\r\nVCardNoReadingTab0=2\r\nVCardNoReadingTab1=9\r\n");
    const auto form = Open(kBook);
    Choose(Fixture("no-reading.vcf"));
    std::string offered;
    std::string chosen = "3";
    SetVCardImportAnswer([&](VCardImportDialog& dialog) {
        offered = dialog.UnknownKey();
        dialog.UnknownChoice->setCurrentIndex(
            dialog.UnknownChoice->findData(QByteArray::fromStdString(chosen)));
        dialog.reject();
    });
    const struct {
        QAction* dataSet;
        std::string offered;
    } kCases[] = {{form->smnu0, "2"}, {form->smnu1, "1"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.offered);
        c.dataSet->trigger();
        form->mnuImportVCards->trigger();
        EXPECT_EQ(offered, c.offered);
    }
    // A choice counts once the import goes ahead.
    SetVCardImportAnswer([&](VCardImportDialog& dialog) {
        dialog.UnknownChoice->setCurrentIndex(
            dialog.UnknownChoice->findData(QByteArray::fromStdString(chosen)));
        dialog.Substitute->setChecked(true);
        dialog.accept();
    });
    form->mnuImportVCards->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    ASSERT_TRUE(form->close());
    const std::string settings = test::ReadBytes(dir.File("kanadex.INI"));
    EXPECT_NE(settings.find("[Kanadex]\r\nVCardNoReadingTab0=2\r\nVCardNoReadingTab1=3\r\n"),
              std::string::npos)
        << settings;
}

// A 50,000-card plan opens in the preview whole, a row for each card, and the window's loop
// turns while the cards are read, while the plan is made (the preview there but not yet shown)
// and while the import is saved.
TEST_F(Contacts, FiftyThousandCardsOpenInThePreviewWithTheLoopTurning) {
    constexpr int kCards = 50'000;
    const auto form = Open(kBook);
    const std::string book = test::ReadBytes(data());
    test::WriteBytes(dir.File("many.vcf"), ManyCards(kCards));
    Choose(dir.File("many.vcf"));
    int rows = 0;
    QString last;
    SetVCardImportAnswer([&](VCardImportDialog& dialog) {
        rows = dialog.Preview->model()->rowCount();
        last = dialog.Preview->model()->index(kCards - 1, 0).data().toString();
        dialog.accept();
    });
    std::map<std::string, int> turns;
    const test::EveryTurn turn([&] {
        const auto* preview = form->findChild<VCardImportDialog*>();
        ++turns[preview == nullptr                          ? "reading"
                : preview->result() == QDialog::Accepted ? "saving"
                                                          : "planning"];
    });
    form->mnuImportVCards->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(rows, kCards);
    EXPECT_EQ(last, QStringLiteral("Card 49999"));
    for (const char* step : {"reading", "planning", "saving"}) {
        EXPECT_GT(turns[step], 0) << step;
    }
    const std::string imported = test::ReadBytes(data());
    EXPECT_EQ(std::count(imported.begin(), imported.end(), '\n'),
              std::count(book.begin(), book.end(), '\n') + kCards);
}

// What the user chose row by row (a reading typed, a card unticked) stays when a new plan for
// another choice is cancelled, and the next plan keeps it.
TEST_F(Contacts, RowChoicesOutliveACancelledPlan) {
    const auto form = Open(ManyRecords(kManyRecords));
    test::WriteBytes(dir.File("many.vcf"), ManyCards(kManyCards));
    Choose(dir.File("many.vcf"));
    SetVCardImportAnswer([&](VCardImportDialog& dialog) {
        QAbstractItemModel& preview = *dialog.Preview->model();
        preview.setData(preview.index(1, VCardImportDialog::kReadingColumn),
                        QStringLiteral("すずき"));
        preview.setData(preview.index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
        {
            const test::EveryTurn turn([&] {
                if (WorkShown(*form) == QStringLiteral("プレビューを作っています…")) {
                    form->findChild<QProgressBar*>()->window()->findChild<QPushButton*>()->click();
                }
            });
            dialog.FieldChoices[0]->setCurrentText(QStringLiteral("携帯"));
        }
        EXPECT_EQ(dialog.FieldChoices[0]->currentText(), QStringLiteral("電話"));
        dialog.FieldChoices[1]->setCurrentText(QStringLiteral("なし"));
        ASSERT_EQ(dialog.FieldChoices[1]->currentText(), QStringLiteral("なし"));
        EXPECT_FALSE(dialog.Plan().cards.at(0).chosen);
        EXPECT_EQ(preview.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_EQ(dialog.Plan().cards.at(1).record.key, test::Cp932("す"));
        EXPECT_EQ(preview.index(1, VCardImportDialog::kReadingColumn).data().toString(),
                  QStringLiteral("すずき"));
        dialog.reject();
    });
    form->mnuImportVCards->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

}  // namespace
}  // namespace kanadex
