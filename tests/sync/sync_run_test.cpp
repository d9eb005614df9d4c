#include "sync/sync_run.h"

#include "carddav/carddav_error.h"
#include "contacts_core/identity_store.h"
#include "records/data_file.h"
#include "records/edit_history.h"
#include "sync/sync_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace kanadex {
namespace {

using test::PhoneCard;
using test::ReadBytes;
using test::Radicale;

class SyncRunTest : public test::SyncFixture {
protected:
    SyncDone Sync(std::function<void(const std::string&)> progress = {},
                  std::function<bool(const SyncReport&)> confirm = {}) {
        SyncRequest request;
        request.dataFile = file_;
        request.password = Radicale::kPassword;
        request.progress = std::move(progress);
        request.confirmMassDelete = std::move(confirm);
        request.timeout = std::chrono::milliseconds(1500);
        return RunSync(request);
    }

    // An edit as the window makes it: the line replaced in one save, its identity moved along.
    void EditLine(const std::string& beforeUtf8, const std::string& afterUtf8) {
        const std::string before = test::Cp932(beforeUtf8);
        const std::string after = test::Cp932(afterUtf8);
        LineList lines;
        ASSERT_TRUE(ChangeAllLines(file_, lines, [&](LineList& read) {
            const auto at = std::find(read.begin(), read.end(), before);
            EXPECT_NE(at, read.end());
            read.replace(static_cast<std::size_t>(at - read.begin()), after);
            return true;
        }));
        IdentityStore identities = IdentityStore::Load(file_);
        identities.Move(before, after);
        identities.Save();
    }

    static std::size_t Count(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }

    std::string AllCards() {
        std::string all;
        for (const auto& [href, card] : ServerCards()) {
            all += card;
        }
        return all;
    }
};

// The round trip a user makes with a phone: what the file holds goes up, a contact added on the
// phone comes down under its reading's row, an edit made here goes up, a delete on the phone
// takes the line away, and one undo brings it back, to the phone too at the next sync.
TEST_F(SyncRunTest, KeepsTheFileAndTheBookInStepBothWays) {
    WriteFile(test::kHeader + "\r\nあ,青木 一郎,03-1111-0001,,aoki@example.org,,\r\n"
              "か,加藤 花子,03-1111-0002,,,,\r\n");
    SyncDone first = Sync();
    EXPECT_EQ(first.report.server.added, 2u);
    EXPECT_EQ(ServerCards().size(), 2u);
    EXPECT_TRUE(AllCards().find("加藤 花子") != std::string::npos);

    std::string etag;
    ASSERT_EQ(Phone().PutCard(PhoneHref("yamada"),
                              PhoneCard("yamada", "山田", "太郎", "やまだ", "090-0000-0001"), "",
                              &etag),
              CardDavClient::WriteResult::Done);
    SyncDone added = Sync();
    EXPECT_EQ(added.report.local.added, 1u);
    EXPECT_TRUE(FileText().find("\r\nや,山田 太郎,") != std::string::npos) << FileText();

    EditLine("か,加藤 花子,03-1111-0002,,,,", "か,加藤 花子,03-9999-0002,,,,");
    SyncDone edited = Sync();
    EXPECT_EQ(edited.report.server.updated, 1u);
    EXPECT_TRUE(AllCards().find("03-9999-0002") != std::string::npos);
    EXPECT_TRUE(AllCards().find("03-1111-0002") == std::string::npos);

    const std::string withYamada = ReadBytes(file_);
    ASSERT_EQ(Phone().DeleteCard(PhoneHref("yamada"), ""), CardDavClient::WriteResult::Done);
    // One of three is more than a fifth: the user is asked, and says yes.
    SyncDone deleted = Sync({}, [](const SyncReport&) { return true; });
    EXPECT_EQ(deleted.report.local.deleted, 1u);
    EXPECT_TRUE(FileText().find("山田") == std::string::npos);
    EditHistory history;
    history.Record(deleted.applied.step);
    ASSERT_TRUE(history.Undo(file_));
    EXPECT_EQ(ReadBytes(file_), withYamada);

    // The line the undo brought back goes up to the phone again; after that, nothing to do.
    SyncDone restored = Sync();
    EXPECT_EQ(restored.report.server.added, 1u);
    EXPECT_TRUE(AllCards().find("山田 太郎") != std::string::npos);
    SyncDone quiet = Sync();
    EXPECT_EQ(quiet.report.local.added + quiet.report.local.updated + quiet.report.local.deleted +
                  quiet.report.server.added + quiet.report.server.updated +
                  quiet.report.server.deleted,
              0u);
    EXPECT_EQ(ReadBytes(file_), withYamada);
}

// One contact changed on both sides: both versions are kept on both sides, and the report names
// the contact.
TEST_F(SyncRunTest, AContactChangedOnBothSidesKeepsBothVersions) {
    WriteFile(test::kHeader + "\r\nか,加藤 花子,03-1111-0002,,,,\r\n");
    Sync();
    const auto cards = ServerCards();
    ASSERT_EQ(cards.size(), 1u);
    const std::string href = cards.begin()->first;
    std::string card = cards.begin()->second;
    card.replace(card.find("03-1111-0002"), 12, "03-5555-0002");
    std::string etag;
    ASSERT_EQ(Phone().PutCard(href, card, Phone().ListCards(BookUrl(), nullptr)[0].etag, &etag),
              CardDavClient::WriteResult::Done);
    EditLine("か,加藤 花子,03-1111-0002,,,,", "か,加藤 花子,03-7777-0002,,,,");

    SyncDone done = Sync();
    EXPECT_EQ(done.report.conflicts, std::vector<std::string>{"加藤 花子"});
    EXPECT_TRUE(FileText().find("03-5555-0002") != std::string::npos) << FileText();
    EXPECT_TRUE(FileText().find("03-7777-0002") != std::string::npos) << FileText();
    EXPECT_EQ(ServerCards().size(), 2u);
    EXPECT_TRUE(AllCards().find("03-5555-0002") != std::string::npos);
    EXPECT_TRUE(AllCards().find("03-7777-0002") != std::string::npos);
}

// Another client writes a card between the sync's reading and its writing: the server answers
// 412, the sync reads again and keeps that client's version as well as its own.
TEST_F(SyncRunTest, AnotherClientWritingInBetweenIsNeverOverwritten) {
    WriteFile(test::kHeader + "\r\nか,加藤 花子,03-1111-0002,,,,\r\n");
    Sync();
    EditLine("か,加藤 花子,03-1111-0002,,,,", "か,加藤 花子,03-7777-0002,,,,");
    bool wrote = false;
    SyncDone done = Sync([&](const std::string& stage) {
        if (wrote || stage != "サーバーに書き込んでいます") {
            return;
        }
        wrote = true;
        const auto cards = ServerCards();
        std::string card = cards.begin()->second;
        card.replace(card.find("03-1111-0002"), 12, "03-5555-0002");
        std::string etag;
        EXPECT_EQ(Phone().PutCard(cards.begin()->first, card,
                                  Phone().ListCards(BookUrl(), nullptr)[0].etag, &etag),
                  CardDavClient::WriteResult::Done);
    });
    ASSERT_TRUE(wrote);
    EXPECT_TRUE(AllCards().find("03-5555-0002") != std::string::npos);
    EXPECT_TRUE(AllCards().find("03-7777-0002") != std::string::npos);
    EXPECT_TRUE(FileText().find("03-5555-0002") != std::string::npos);
    EXPECT_EQ(done.report.conflicts.size(), 1u);
}

// A sync that would delete more than a fifth of a side asks first; unasked or answered no, it
// changes nothing on either side.
TEST_F(SyncRunTest, AMassDeleteIsAskedFirst) {
    WriteFile(test::kHeader + "\r\nあ,青木 一郎,,,,,\r\nか,加藤 花子,,,,,\r\nさ,佐藤 健,,,,,\r\n"
              "た,田中 誠,,,,,\r\n");
    Sync();
    WriteFile(test::kHeader + "\r\nあ,青木 一郎,,,,,\r\nか,加藤 花子,,,,,\r\n");
    const std::string file = ReadBytes(file_);
    const std::string state = ReadBytes(SyncState::StatePath(file_));
    EXPECT_THROW(Sync(), MassDeleteRefused);
    bool asked = false;
    EXPECT_THROW(Sync({}, [&](const SyncReport& report) {
                     asked = true;
                     EXPECT_EQ(report.server.deleted, 2u);
                     return false;
                 }),
                 MassDeleteRefused);
    EXPECT_TRUE(asked);
    EXPECT_EQ(ServerCards().size(), 4u);
    EXPECT_EQ(ReadBytes(file_), file);
    EXPECT_EQ(ReadBytes(SyncState::StatePath(file_)), state);

    Sync({}, [](const SyncReport&) { return true; });
    EXPECT_EQ(ServerCards().size(), 2u);
}

// A server that fails half-way leaves the data file and the sync state as they were; the next
// sync does the work again and doubles nobody.
TEST_F(SyncRunTest, AFaultLeavesTheFileAndTheStateAsTheyWere) {
    WriteFile(test::kHeader + "\r\nあ,青木 一郎,,,,,\r\n");
    Sync();
    std::string etag;
    ASSERT_EQ(Phone().PutCard(PhoneHref("yamada"),
                              PhoneCard("yamada", "山田", "太郎", "やまだ", "090-0000-0001"), "",
                              &etag),
              CardDavClient::WriteResult::Done);
    EditLine("あ,青木 一郎,,,,,", "あ,青木 一郎,03-1234-5678,,,,");
    const std::string file = ReadBytes(file_);
    const std::string state = ReadBytes(SyncState::StatePath(file_));

    const struct {
        const char* what;
        std::function<SyncDone()> sync;
        CardDavError::Kind kind;
    } cases[] = {
        {"wrong password",
         [&] {
             SyncRequest request;
             request.dataFile = file_;
             request.password = "wrong";
             return RunSync(request);
         },
         CardDavError::Kind::Unauthorized},
        {"server stopped before the writing",
         [&] {
             return Sync([&](const std::string& stage) {
                 if (stage == "サーバーに書き込んでいます") {
                     server_.Pause();
                 }
             });
         },
         CardDavError::Kind::Timeout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.sync();
            ADD_FAILURE() << "no fault";
        } catch (const CardDavError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(std::string(error.what()).find(Radicale::kPassword), std::string::npos);
        }
        server_.Resume();
        EXPECT_EQ(ReadBytes(file_), file);
        EXPECT_EQ(ReadBytes(SyncState::StatePath(file_)), state);
    }

    Sync();
    EXPECT_EQ(Count(FileText(), "山田 太郎"), 1u);
    EXPECT_EQ(ServerCards().size(), 2u);
    EXPECT_EQ(Count(AllCards(), "03-1234-5678"), 1u);

    server_.Kill();
    try {
        Sync();
        ADD_FAILURE() << "no fault";
    } catch (const CardDavError& error) {
        EXPECT_EQ(error.kind(), CardDavError::Kind::Unreachable);
    }
}

}  // namespace
}  // namespace kanadex
