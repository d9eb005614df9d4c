/*
 * Drives the dialog that links a data set with an address book on a server, against a Radicale
 * server started by each test. Link opens the settings dialog, clicks its address book button and
 * hands the link dialog to a function that types, searches and confirms as a person would. What
 * was saved is then read back through SyncState and PasswordStore, and what the user was told from
 * errors, notices and questions. The handlers that fill these lists are set for the whole program,
 * so SetUp installs them and TearDown takes them off.
 */
#include "options/address_book_link_dialog.h"

#include "options/tform2.h"
#include "settings/rw_ini.h"
#include "support/temp_dir.h"
#include "support/test_servers.h"
#include "sync/address_book_link.h"
#include "sync/password_store.h"
#include "ui/error_box.h"
#include "ui/question_box.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kanadex {
namespace {

using test::Radicale;

// The settings dialog over four data files in a fresh folder; the link dialog, the boxes and
// the questions answered by the test.
class LinkDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int n = 0; n < 4; ++n) {
            DataFiles[n] = dir.File("data" + std::to_string(n) + ".csv");
            test::WriteBytes(DataFiles[n], "");
        }
        DataNames = {"home", "work", "train", "bus"};
        // Not 0, so that a link saved with the first data set by mistake can be told from one
        // saved with the set in use.
        DataNum = 1;
        SetErrorBoxHandler([this](const QString& text) { errors << text; });
        SetNoticeHandler([this](const QString& text) { notices << text; });
        // Reads yes when the question is asked, so a test can change the answer between two
        // dialogs.
        SetQuestionBoxHandler([this](const QString& text) {
            questions << text;
            return yes;
        });
    }
    // The handlers refer to this fixture and must be gone before it is; one left behind would
    // reach into a destroyed object at the next box. DataNum is a global and goes back to 0 for
    // the tests that follow.
    void TearDown() override {
        SetAddressBookLinkAnswer({});
        SetErrorBoxHandler({});
        SetNoticeHandler({});
        SetQuestionBoxHandler({});
        DataNum = 0;
    }

    // The link dialog opened from 設定, with person acting in it; its result.
    int Link(const std::function<void(AddressBookLinkDialog&)>& person) {
        // Neither Accepted (1) nor Rejected (0), so -1 comes back when the link dialog was not
        // opened at all.
        int result = -1;
        SetAddressBookLinkAnswer([&](AddressBookLinkDialog& dialog) {
            person(dialog);
            // Read once person returns, so person has to close the dialog itself, with OK or
            // reject(). A dialog still open would report 0, the same as Rejected.
            result = dialog.result();
        });
        TForm2 form;
        form.show();
        // The click has to run the link dialog to its end, since result is returned straight after
        // it.
        QTest::mouseClick(form.AddressBookButton, Qt::LeftButton);
        return result;
    }

    // Fills in the three fields and searches. The callers look at BookChoice right afterwards, so
    // the search has to be finished when the click returns.
    static void Type(AddressBookLinkDialog& dialog, const std::string& url,
                     const std::string& password = Radicale::kPassword) {
        dialog.Server->setText(QString::fromStdString(url));
        dialog.User->setText(QString::fromUtf8(Radicale::kUser));
        dialog.Password->setText(QString::fromStdString(password));
        QTest::mouseClick(dialog.FindButton, Qt::LeftButton);
    }

    static QStringList Books(const AddressBookLinkDialog& dialog) {
        QStringList books;
        for (int i = 0; i < dialog.BookChoice->count(); ++i) {
            books << dialog.BookChoice->itemText(i);
        }
        // Sorted, so that a comparison does not depend on the order in which the books were
        // listed.
        books.sort();
        return books;
    }

    static void Ok(AddressBookLinkDialog& dialog) {
        QTest::mouseClick(dialog.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }

    // Loads the state afresh by the data file's path, so it shows what was saved and not what a
    // dialog still holds. No value means the data set has no link.
    std::optional<SyncLink> LinkOf(int dataSet) const {
        return SyncState::Load(DataFiles[dataSet]).Link();
    }

    test::TempDir dir;
    QStringList errors;
    QStringList notices;
    QStringList questions;
    bool yes = true;
};

// The books the server offers are listed, the one chosen is linked with the data set in use,
// and the password is kept for the run where there is no keyring, which the user is told.
TEST_F(LinkDialogTest, LinksTheDataSetWithTheBookChosen) {
    Radicale server;
    server.MakeCollection("/alice/book/", true, "連絡先");
    server.MakeCollection("/alice/work/", true, "仕事");
    // The one collection made with false; the list compared below has to leave it out.
    server.MakeCollection("/alice/calendar/", false, "予定");
    QStringList books;
    const int result = Link([&](AddressBookLinkDialog& dialog) {
        EXPECT_EQ(dialog.DataSetChoice->currentIndex(), 1);
        EXPECT_FALSE(dialog.UnlinkButton->isEnabled());
        Type(dialog, server.url());
        books = Books(dialog);
        dialog.BookChoice->setCurrentIndex(dialog.BookChoice->findText(QStringLiteral("仕事")));
        dialog.Interval->setValue(15);
        Ok(dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(books, (QStringList{QStringLiteral("仕事"), QStringLiteral("連絡先")}));
    const std::optional<SyncLink> link = LinkOf(1);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->server, server.url());
    EXPECT_EQ(link->user, Radicale::kUser);
    EXPECT_EQ(link->addressBookName, "仕事");
    // The server's address ends in a slash, so the path /alice/work/ is added without its first
    // one.
    EXPECT_EQ(link->addressBookUrl, server.url() + "alice/work/");
    EXPECT_EQ(link->intervalMinutes, 15);
    EXPECT_FALSE(LinkOf(0));
    EXPECT_EQ(PasswordStore::Find(server.url(), Radicale::kUser), Radicale::kPassword);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("キーリングがないため")))
        << notices[0].toStdString();

    // Opened again it shows the link; unlinking, once confirmed, forgets it and the password.
    Link([&](AddressBookLinkDialog& dialog) {
        EXPECT_EQ(dialog.Server->text(), QString::fromStdString(server.url()));
        // No search has been made in this second dialog, so the linked book is the only one to
        // choose.
        EXPECT_EQ(Books(dialog), QStringList{QStringLiteral("仕事")});
        EXPECT_EQ(dialog.Interval->value(), 15);
        QTest::mouseClick(dialog.UnlinkButton, Qt::LeftButton);
        EXPECT_FALSE(dialog.UnlinkButton->isEnabled());
        EXPECT_TRUE(dialog.Server->text().isEmpty());
        // Cancelling after the unlinking does not bring the link back: it was removed as soon as
        // the question was answered.
        dialog.reject();
    });
    // The list is not cleared between the two dialogs, so a size of 1 also shows that linking
    // asked nothing.
    EXPECT_EQ(questions.size(), 1);
    EXPECT_FALSE(LinkOf(1));
    EXPECT_FALSE(PasswordStore::Find(server.url(), Radicale::kUser));
}

// Nothing is saved before OK, and OK saves only a book found for the server and user shown.
TEST_F(LinkDialogTest, NothingIsSavedUntilABookFoundIsConfirmed) {
    Radicale server;
    server.MakeCollection("/alice/book/", true, "連絡先");
    const struct {
        const char* what;
        std::function<void(AddressBookLinkDialog&)> person;
        // Each error box shown, by what its text holds.
        std::vector<const char*> errors;
    } cases[] = {
        {"cancel after finding",
         [&](AddressBookLinkDialog& d) {
             Type(d, server.url());
             d.reject();
         },
         {}},
        {"OK before finding",
         [&](AddressBookLinkDialog& d) {
             d.Server->setText(QString::fromStdString(server.url()));
             // OK reports the error and leaves the dialog open, which is why reject() has to
             // follow.
             Ok(d);
             d.reject();
         },
         {"「アドレス帳を探す」を押して"}},
        {"another user after finding",
         [&](AddressBookLinkDialog& d) {
             Type(d, server.url());
             d.User->setText(QStringLiteral("bob"));
             Ok(d);
             d.reject();
         },
         {"サーバーかユーザー名が変わりました"}},
        {"a wrong password",
         [&](AddressBookLinkDialog& d) {
             Type(d, server.url(), "wrong");
             EXPECT_EQ(d.BookChoice->count(), 0);
             // The failed search has already shown one error. With no book to choose, OK adds the
             // second, the same one as when no search was made.
             Ok(d);
             d.reject();
         },
         {"にログインできません", "「アドレス帳を探す」を押して"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        // Each person ends with reject(), so Accepted here would mean that an OK which should have
        // been refused had closed the dialog.
        EXPECT_EQ(Link(c.person), QDialog::Rejected);
        ASSERT_EQ(errors.size(), static_cast<qsizetype>(c.errors.size()))
            << errors.join("\n").toStdString();
        for (std::size_t i = 0; i < c.errors.size(); ++i) {
            EXPECT_TRUE(errors[static_cast<qsizetype>(i)].contains(QString::fromUtf8(c.errors[i])))
                << errors[static_cast<qsizetype>(i)].toStdString();
        }
        EXPECT_FALSE(LinkOf(1));
        EXPECT_FALSE(PasswordStore::Find(server.url(), Radicale::kUser));
    }
}

// A certificate that does not verify is shown with its fingerprint and asked about once; taken,
// the server is reached (this one holds no address book yet), refused, it is not.
TEST_F(LinkDialogTest, ACertificateIsTakenOnlyWhenTheUserSaysSo) {
    Radicale server(true);
    const struct {
        bool yes;
        const char* error;
    } cases[] = {
        {false, "CardDAV サーバー 127.0.0.1 の証明書を確認できません"},
        {true, "このサーバーには、このユーザーのアドレス帳がありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yes);
        yes = c.yes;
        questions.clear();
        errors.clear();
        Link([&](AddressBookLinkDialog& dialog) {
            Type(dialog, server.url());
            // A second search in the same dialog, after the one in Type. Both fail, which gives
            // two errors in either case. A refused certificate is asked about again, so there are
            // two questions; one that was taken is remembered, so there is one.
            QTest::mouseClick(dialog.FindButton, Qt::LeftButton);
            dialog.reject();
        });
        ASSERT_EQ(questions.size(), c.yes ? 1 : 2);
        EXPECT_NE(questions[0].indexOf(QString::fromStdString(server.fingerprint())), -1)
            << questions[0].toStdString();
        ASSERT_EQ(errors.size(), 2);
        for (const QString& error : errors) {
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString();
        }
        EXPECT_FALSE(LinkOf(1));
    }
}

}  // namespace
}  // namespace kanadex
