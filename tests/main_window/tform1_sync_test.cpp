#include "main_window/tform1.h"

#include "data_window.h"
#include "editing/show_modal.h"
#include "editing/tform3.h"
#include "main_window/data_file_watcher.h"
#include "main_window/sync_progress.h"
#include "support/test_servers.h"
#include "sync/address_book_link.h"
#include "sync/password_store.h"
#include "ui/question_box.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

namespace kanadex {
namespace {

using test::Radicale;

const std::string kYamada =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:yamada-1\r\nFN:山田 太郎\r\nN:山田;太郎;;;\r\n"
    "TEL;TYPE=CELL:090-1111-2222\r\nEND:VCARD\r\n";

const std::string kBook =
    test::FileOf({"0,あ,電話,FAX,メール,携帯,メモ", "0,家族", "あ,青木 一郎,000-0000-0101,,,,"});

// The main window on a data file linked with an address book on a Radicale of its own.
class Sync : public test::DataWindowTest {
protected:
    void SetUp() override {
        test::DataWindowTest::SetUp();
        SetNoticeHandler([this](const QString& text) { notices << text; });
        SetQuestionBoxHandler([this](const QString& text) {
            questions << text;
            return answer;
        });
        SetPasswordBoxHandler([this](const QString& text) -> std::optional<QString> {
            passwordBoxes << text;
            return QString::fromUtf8(Radicale::kPassword);
        });
        server.MakeCollection("/alice/book/", true, "連絡先");
    }
    void TearDown() override {
        PasswordStore::Forget(server.url(), Radicale::kUser);
        SetNoticeHandler({});
        SetQuestionBoxHandler({});
        SetPasswordBoxHandler({});
        test::DataWindowTest::TearDown();
    }

    std::string book() const { return server.url() + "alice/book/"; }

    void Link(const std::string& password = Radicale::kPassword, int intervalMinutes = 0) {
        SyncLink link;
        link.intervalMinutes = intervalMinutes;
        link.server = server.url();
        link.user = Radicale::kUser;
        link.addressBookUrl = book();
        link.addressBookName = "連絡先";
        SaveLink(data(), link);
        PasswordStore::Keep(link.server, link.user, password);
    }

    // The window on kBook linked with the book, which holds 山田 太郎; password is the one kept.
    std::unique_ptr<TForm1> OpenLinked(const std::optional<std::string>& password,
                                       int intervalMinutes = 0) {
        test::WriteBytes(data(), kBook);
        Link(password.value_or(""), intervalMinutes);
        if (!password) {
            PasswordStore::Forget(server.url(), Radicale::kUser);
        }
        EXPECT_EQ(OnServer("PUT", "yamada-1.vcf", kYamada).status, 201);
        return Open(kBook);
    }

    test::RawAnswer OnServer(const std::string& method, const std::string& card,
                             const std::string& body = "") {
        return test::RawRequest(method, book() + card, body, Radicale::kUser, Radicale::kPassword);
    }

    // 同期 from the menu, waited for to its end.
    static void SyncNow(TForm1& form) {
        ASSERT_TRUE(form.mnuSync->isEnabled());
        form.mnuSync->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.mnuSync->isEnabled(); }, 60000));
    }

    Radicale server;
    QStringList notices;
    QStringList questions;
    QStringList passwordBoxes;
    bool answer = true;
};

// A card added on the server is filed under its reading's row, an edit made in the window
// reaches the server, and a card deleted there takes the line away, which one Ctrl+Z brings back.
TEST_F(Sync, RoundTripWithTheAddressBook) {
    const auto form = OpenLinked(Radicale::kPassword);

    SyncNow(*form);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(
        QStringLiteral("同期しました。\nこのパソコン: 追加 1・更新 0・削除 0\n"
                       "サーバー: 追加 1・更新 0・削除 0")))
        << notices[0].toStdString();
    ClickTab(*form, 7);
    EXPECT_EQ(Names(*form), QStringList{QStringLiteral("山田 太郎")});
    EXPECT_NE(test::ReadBytes(data()).find(test::Cp932("や,山田 太郎,")), std::string::npos);

    SetTForm3Answer([](TForm3& dialog) {
        dialog.Edit1->setText(QStringLiteral("03-1234-5678"));
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    });
    form->mnuEdit->trigger();
    SyncNow(*form);
    EXPECT_NE(OnServer("GET", "yamada-1.vcf").body.find("03-1234-5678"), std::string::npos);

    ASSERT_EQ(OnServer("DELETE", "yamada-1.vcf").status, 200);
    const std::string before = test::ReadBytes(data());
    SyncNow(*form);
    EXPECT_TRUE(Names(*form).isEmpty());
    EXPECT_EQ(test::ReadBytes(data()).find(test::Cp932("山田")), std::string::npos);

    // One undo takes back the whole local part of the sync.
    ASSERT_TRUE(form->mnuUndo->isEnabled());
    form->mnuUndo->trigger();
    EXPECT_EQ(test::ReadBytes(data()), before);
    EXPECT_EQ(Names(*form), QStringList{QStringLiteral("山田 太郎")});
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// The question shows what the sync would do; no leaves both sides as they were.
TEST_F(Sync, AMassDeleteAnsweredNoChangesNothing) {
    const auto form = OpenLinked(Radicale::kPassword);
    SyncNow(*form);
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    const std::string synced = test::ReadBytes(data());

    ASSERT_EQ(OnServer("DELETE", "yamada-1.vcf").status, 200);
    answer = false;
    SyncNow(*form);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_NE(questions[0].indexOf(QStringLiteral("このパソコン: 追加 0・更新 0・削除 1")), -1)
        << questions[0].toStdString();
    EXPECT_EQ(test::ReadBytes(data()), synced);
    EXPECT_EQ(notices.size(), 1);  // the first sync's
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // Nothing was agreed: the same sync asks again.
    SyncNow(*form);
    EXPECT_EQ(questions.size(), 2);
}

// The wrong password is forgotten, so that the next sync asks for it; until then nothing moves.
TEST_F(Sync, AWrongPasswordShowsTheErrorAndChangesNothing) {
    const auto form = OpenLinked("wrong");
    SyncNow(*form);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].indexOf(QString::fromUtf8(Radicale::kPassword)), -1);
    EXPECT_EQ(test::ReadBytes(data()), kBook);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(passwordBoxes.isEmpty());
    EXPECT_FALSE(form->mnuUndo->isEnabled());

    SyncNow(*form);
    ASSERT_EQ(passwordBoxes.size(), 1);
    EXPECT_EQ(errors.size(), 1);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_NE(test::ReadBytes(data()).find(test::Cp932("や,山田 太郎,")), std::string::npos);
    // The password typed is kept for the next sync.
    SyncNow(*form);
    EXPECT_EQ(passwordBoxes.size(), 1);
    EXPECT_EQ(notices.size(), 2);
}

// While the server keeps the sync waiting, the window paints and browses; what would change the
// file or open a dialog waits, and a close waits for the sync to end.
TEST_F(Sync, TheWindowGoesOnWhileASyncRuns) {
    const auto form = OpenLinked(Radicale::kPassword);
    server.Pause();
    form->mnuSync->trigger();
    const auto* progress = form->findChild<SyncProgress*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return progress->Stage->text() == QStringLiteral("アドレス帳の変更を読んでいます"); },
        60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress->isVisible(); }, 60000));
    for (QAction* waits : {form->mnuSync, form->mnuAdd, form->mnuEdit, form->mnuDelete, form->pmnu0,
                           form->pmnu1->menuAction(), form->mnuImportVCards, form->mnuSearch}) {
        EXPECT_FALSE(waits->isEnabled()) << waits->text().toStdString();
    }
    ClickTab(*form, 0);
    EXPECT_EQ(Names(*form), QStringList{QStringLiteral("青木 一郎")});
    form->close();
    EXPECT_TRUE(form->isVisible());

    server.Resume();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 60000));
    EXPECT_EQ(form->findChild<SyncProgress*>(), nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_NE(test::ReadBytes(data()).find(test::Cp932("や,山田 太郎,")), std::string::npos);
}

// The timer syncs without a word while the window is open, but never asks for a password; a
// fault is shown once and stops it until the person syncs from the menu.
TEST_F(Sync, TheIntervalSyncsQuietlyAndStopsAfterAFault) {
    const auto form = OpenLinked(std::nullopt, 5);
    auto* timer = form->findChild<QTimer*>(QStringLiteral("syncTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 5 * 60 * 1000);
    // The minutes pass quickly here.
    const auto soon = [&] { timer->setInterval(10); };
    soon();
    QSignalSpy turns(timer, &QTimer::timeout);
    ASSERT_TRUE(QTest::qWaitFor([&] { return turns.size() >= 3; }, 60000));
    EXPECT_TRUE(passwordBoxes.isEmpty());
    EXPECT_EQ(test::ReadBytes(data()), kBook);

    PasswordStore::Keep(server.url(), Radicale::kUser, "wrong");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 60000));
    EXPECT_FALSE(timer->isActive());
    QTest::qWait(50);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(test::ReadBytes(data()), kBook);

    SyncNow(*form);
    EXPECT_EQ(passwordBoxes.size(), 1);
    EXPECT_EQ(notices.size(), 1);
    EXPECT_TRUE(timer->isActive());
    soon();
    const std::string sato =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:sato-1\r\nFN:佐藤 花子\r\nN:佐藤;花子;;;\r\n"
        "END:VCARD\r\n";
    ASSERT_EQ(OnServer("PUT", "sato-1.vcf", sato).status, 201);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return test::ReadBytes(data()).find(test::Cp932("佐藤 花子")) != std::string::npos; },
        60000));
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(errors.size(), 1);
}

// A command that writes the data file itself, as an import does for its whole run, holds the
// watcher; the timer starts no sync meanwhile, and syncs again once it is done.
TEST_F(Sync, TheTimerWaitsWhileACommandWritesTheFile) {
    const auto form = OpenLinked(Radicale::kPassword, 5);
    auto* timer = form->findChild<QTimer*>(QStringLiteral("syncTimer"));
    ASSERT_NE(timer, nullptr);
    {
        const DataFileWatcher::Hold importing(*form->DataWatcher);
        timer->setInterval(10);
        QSignalSpy turns(timer, &QTimer::timeout);
        ASSERT_TRUE(QTest::qWaitFor([&] { return turns.size() >= 3; }, 60000));
        EXPECT_TRUE(form->mnuSync->isEnabled());
        QTest::qWait(500);
        EXPECT_EQ(test::ReadBytes(data()), kBook);
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return test::ReadBytes(data()).find(test::Cp932("山田 太郎")) != std::string::npos; },
        60000));
}

// The keyring is waited for in a loop of the window's thread. A timer turn during that wait
// starts no sync of its own, so the one asked for from the menu runs and tells its result; a
// close asked for during it happens, even when no sync follows.
TEST_F(Sync, WhileTheKeyringIsWaitedForNoOtherSyncStartsAndACloseHappens) {
    const auto form = OpenLinked(std::nullopt, 5);
    auto* timer = form->findChild<QTimer*>(QStringLiteral("syncTimer"));
    ASSERT_NE(timer, nullptr);
    SetPasswordBoxHandler([&](const QString&) -> std::optional<QString> {
        // One turn of the timer while the password is being kept.
        timer->setInterval(0);
        QObject::connect(
            timer, &QTimer::timeout, timer, [timer] { timer->setInterval(5 * 60 * 1000); },
            Qt::SingleShotConnection);
        return QString::fromUtf8(Radicale::kPassword);
    });
    SyncNow(*form);
    timer->stop();
    EXPECT_EQ(notices.size(), 1) << notices.join("\n").toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

    PasswordStore::Forget(server.url(), Radicale::kUser);
    SetPasswordBoxHandler([](const QString&) -> std::optional<QString> { return std::nullopt; });
    QTimer::singleShot(0, form.get(), &QWidget::close);  // arrives while the keyring is asked
    form->mnuSync->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 10000));
}

// Each data set follows its own link: the entry is there for a linked one only.
TEST_F(Sync, TheMenuEntryFollowsTheDataSetInUse) {
    test::WriteBytes(data(), kBook);
    test::WriteBytes(dir.File("other.csv"), kBook);
    Link();
    const auto form = Open(kBook);
    EXPECT_TRUE(form->mnuSync->isEnabled());
    DataFiles[1] = dir.File("other.csv");
    form->smnu1->trigger();
    EXPECT_FALSE(form->mnuSync->isEnabled());
    form->smnu0->trigger();
    EXPECT_TRUE(form->mnuSync->isEnabled());
}

}  // namespace
}  // namespace kanadex
