#include "contacts_core/sync_plan.h"

#include "contacts_core/vcard_import.h"
#include "platform/code_page.h"
#include "records/data_file.h"
#include "records/edit_history.h"
#include "records/record_line.h"
#include "support/cp932.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <tuple>
#include <map>
#include <string>
#include <vector>

namespace kanadex {
namespace {

using test::Cp932;

const std::string kBookUrl = "https://dav.example.org/dav/hanako/contacts/";
const std::string kHeader = "0,あ,電話,FAX,メール,携帯,メモ";

// A phone's card, as CardDAV clients write them.
std::string PhoneCard(const std::string& uid, const std::string& family, const std::string& given,
                      const std::string& reading, const std::string& cell) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//EN\r\nUID:" + uid + "\r\nFN:" + family +
           " " + given + "\r\nN:" + family + ";" + given + ";;;\r\nX-PHONETIC-LAST-NAME:" +
           reading + "\r\nTEL;TYPE=CELL:" + cell + "\r\nEND:VCARD\r\n";
}

// An address book as a server keeps it: each card with its ETag, which every write renews. A
// write whose condition fails is refused, as a server answers 412.
class AddressBook {
public:
    struct Card {
        std::string etag;
        std::string vcard;
    };

    void Put(const std::string& href, const std::string& vcard) {
        cards_[href] = {"\"e" + std::to_string(++writes_) + "\"", vcard};
    }
    void Delete(const std::string& href) { cards_.erase(href); }
    const std::map<std::string, Card>& Cards() const { return cards_; }

    ServerView View(const LastSync& last) const {
        ServerView view;
        for (const auto& [href, card] : cards_) {
            view.etags[href] = card.etag;
            const bool same = std::any_of(last.cards.begin(), last.cards.end(), [&](const auto& s) {
                return s.href == href && s.etag == card.etag;
            });
            if (!same) {
                view.fetched.push_back({href, card.etag, card.vcard});
            }
        }
        return view;
    }

    // The ETag of every PUT, by href.
    std::map<std::string, std::string> Apply(const std::vector<ServerAction>& actions) {
        std::map<std::string, std::string> etags;
        for (const ServerAction& action : actions) {
            const auto found = cards_.find(action.href);
            if (action.kind == ServerAction::Kind::Create) {
                EXPECT_EQ(found, cards_.end()) << "412 " << action.href;
            } else {
                EXPECT_TRUE(found != cards_.end() && found->second.etag == action.etag)
                    << "412 " << action.href;
            }
            if (action.kind == ServerAction::Kind::Delete) {
                Delete(action.href);
            } else {
                Put(action.href, action.vcard);
                etags[action.href] = cards_[action.href].etag;
            }
        }
        return etags;
    }

private:
    std::map<std::string, Card> cards_;
    int writes_ = 0;
};

class SyncPlanTest : public testing::Test {
public:
    static void SetUpTestSuite() {
        UErrorCode error = U_ZERO_ERROR;
        uloc_setDefault("ja_JP", &error);
        ASSERT_TRUE(U_SUCCESS(error));
    }

    void SetUp() override {
        SyncState state = SyncState::Load(file_);
        state.LinkTo({"dav.example.org", "hanako", kBookUrl, "連絡先", 0, {}, false});
        state.Save();
    }

    void WriteFile(const std::vector<std::string>& utf8Lines) {
        std::string bytes;
        for (const std::string& line : utf8Lines) {
            bytes += Cp932(line) + "\r\n";
        }
        test::WriteBytes(file_, bytes);
    }

    // The records of the data file, in UTF-8, header lines left out.
    std::vector<std::string> Records() const {
        LineList lines;
        LoadAllLines(file_, lines);
        std::vector<std::string> records;
        for (const std::string_view line : lines) {
            if (IsRecordLine(line)) {
                records.push_back(Cp932ToUtf8(line));
            }
        }
        return records;
    }

    SyncPlan Plan() {
        LineList lines;
        LoadAllLines(file_, lines);
        const ContactsHeader header = ContactsHeaderFrom(lines);
        const SyncState state = SyncState::Load(file_);
        return PlanSync(lines, IdentityStore::Load(file_), state, book_.View(state.Last()), header,
                        header.fields, kDefaultUnknownKey);
    }

    // A whole sync as the driver makes it: the server first, then the data file, then the state.
    SyncPlan Sync() {
        const SyncPlan plan = Plan();
        const std::map<std::string, std::string> etags = book_.Apply(plan.server);
        IdentityStore identities = IdentityStore::Load(file_);
        const SyncApplied applied = ApplySync(file_, plan, identities);
        identities.Save();
        history_.Record(applied.step);
        SyncState state = SyncState::Load(file_);
        state.Synced(NextSync(plan, applied, etags, ""));
        state.Save();
        return plan;
    }

    // An edit as Kanadex makes it: the record's identity goes with it.
    void EditLocally(const std::string& before, const std::string& after) {
        LineList lines;
        ChangeAllLines(file_, lines, [&](LineList& read) {
            const auto at = std::find(read.begin(), read.end(), Cp932(before));
            EXPECT_NE(at, read.end()) << before;
            if (after.empty()) {
                read.erase(at);
            } else {
                read.replace(static_cast<std::size_t>(at - read.begin()), Cp932(after));
            }
            return true;
        });
        IdentityStore identities = IdentityStore::Load(file_);
        identities.Move(Cp932(before), Cp932(after));
        identities.Save();
    }

    void AddLocally(const std::string& line) {
        LineList lines;
        ChangeAllLines(file_, lines, [&](LineList& read) {
            read.push_back(Cp932(line));
            return true;
        });
    }

    // The one card of the book whose text holds text.
    std::string HrefWith(const std::string& text) const {
        for (const auto& [href, card] : book_.Cards()) {
            if (card.vcard.find(text) != std::string::npos) {
                return href;
            }
        }
        ADD_FAILURE() << "no card with " << text;
        return "";
    }

    void EditOnServer(const std::string& from, const std::string& to) {
        const std::string href = HrefWith(from);
        std::string vcard = book_.Cards().at(href).vcard;
        vcard.replace(vcard.find(from), from.size(), to);
        book_.Put(href, vcard);
    }

    static void ExpectNothingToDo(const SyncPlan& plan) {
        EXPECT_TRUE(plan.local.empty());
        EXPECT_TRUE(plan.server.empty());
        EXPECT_TRUE(plan.report.conflicts.empty());
    }

    test::TempDir dir_;
    const std::string file_ = dir_.File("tel.csv");
    AddressBook book_;
    EditHistory history_;
};


TEST_F(SyncPlanTest, FirstSyncIntoAnEmptyDataFileFilesEachCardByItsReading) {
    WriteFile({kHeader});
    book_.Put("/dav/hanako/contacts/a.vcf", PhoneCard("a", "佐藤", "健", "さとう", "090-1"));
    book_.Put("/dav/hanako/contacts/b.vcf", PhoneCard("b", "田中", "花子", "たなか", "090-2"));
    const SyncPlan first = Sync();
    EXPECT_EQ(first.report.local.added, 2u);
    EXPECT_TRUE(first.server.empty());
    EXPECT_EQ(Records(), (std::vector<std::string>{"さ,佐藤 健,,,,090-1,", "た,田中 花子,,,,090-2,"}));
    ExpectNothingToDo(Sync());
}

TEST_F(SyncPlanTest, FirstSyncFromAFullDataFilePutsEveryRecordAsNew) {
    WriteFile({kHeader, "0,家族", "あ,青木 一郎,000-1,,aoki@example.jp,,", "",
               "1,実家,000-2,,,,", "あ,青木 一郎,000-1,,aoki@example.jp,,"});
    const SyncPlan first = Sync();
    ASSERT_EQ(first.server.size(), 3u);
    for (const ServerAction& action : first.server) {
        EXPECT_EQ(action.kind, ServerAction::Kind::Create);
        EXPECT_TRUE(action.etag.empty());
        EXPECT_TRUE(action.href.starts_with("/dav/hanako/contacts/kanadex-")) << action.href;
        EXPECT_TRUE(action.href.ends_with(".vcf"));
    }
    EXPECT_EQ(book_.Cards().size(), 3u);
    EXPECT_TRUE(first.local.empty());
    ExpectNothingToDo(Sync());
}

// A full book against a full data file with the same people: each card is paired with its
// record, by UID or by the import's same-person rule, and nobody is doubled.
TEST_F(SyncPlanTest, FullDataFileAgainstAFullBookDoublesNobody) {
    WriteFile({kHeader, "さ,佐藤 健,,,,090-0000-0001,", "た,田中 花子,,,,090-2,会社の先輩"});
    book_.Put("/dav/hanako/contacts/x.vcf",
              PhoneCard("x", "佐藤", "健", "さとう", "09000000001"));
    book_.Put("/dav/hanako/contacts/y.vcf", PhoneCard("y", "田中", "花子", "たなか", "090-2"));
    book_.Put("/dav/hanako/contacts/z.vcf", PhoneCard("z", "中村", "誠", "なかむら", "090-3"));
    const SyncPlan first = Sync();
    EXPECT_EQ(Records(), (std::vector<std::string>{"さ,佐藤 健,,,,090-0000-0001,",
                                                   "た,田中 花子,,,,090-2,会社の先輩",
                                                   "な,中村 誠,,,,090-3,"}));
    EXPECT_EQ(book_.Cards().size(), 3u);
    EXPECT_EQ(first.report.local.added, 1u);
    // 田中's memo was not on the phone: the merged record goes out over the card.
    EXPECT_NE(book_.Cards().at("/dav/hanako/contacts/y.vcf").vcard.find("会社の先輩"),
              std::string::npos);
    EXPECT_NE(book_.Cards().at("/dav/hanako/contacts/y.vcf").vcard.find("UID:y"),
              std::string::npos);
    ExpectNothingToDo(Sync());
}

// An edit, an add and a delete on each side after a first sync, each reaching the other side.
TEST_F(SyncPlanTest, EachSidesEditAddAndDeleteReachTheOtherSide) {
    const std::string aoki = "あ,青木 一郎,000-1,,,,";
    const std::string sato = "さ,佐藤 健,,,,090-1,";
    const struct {
        const char* what;
        std::function<void(SyncPlanTest&)> change;
        SyncCounts local;
        SyncCounts server;
        std::vector<std::string> records;
        std::size_t cards;
    } cases[] = {
        {"edit here", [&](SyncPlanTest& t) { t.EditLocally(aoki, "あ,青木 一郎,000-9,,,,"); },
         {}, {0, 1, 0}, {"あ,青木 一郎,000-9,,,,", sato}, 2},
        {"add here", [&](SyncPlanTest& t) { t.AddLocally("た,田中 花子,000-3,,,,"); },
         {}, {1, 0, 0}, {aoki, sato, "た,田中 花子,000-3,,,,"}, 3},
        {"delete here", [&](SyncPlanTest& t) { t.EditLocally(aoki, ""); },
         {}, {0, 0, 1}, {sato}, 1},
        {"edit there", [&](SyncPlanTest& t) { t.EditOnServer("090-1", "090-7"); },
         {0, 1, 0}, {}, {aoki, "さ,佐藤 健,,,,090-7,"}, 2},
        {"add there",
         [&](SyncPlanTest& t) {
             t.book_.Put("/dav/hanako/contacts/n.vcf", PhoneCard("n", "中村", "誠", "なかむら", "1"));
         },
         {1, 0, 0}, {}, {aoki, sato, "な,中村 誠,,,,1,"}, 3},
        {"delete there", [&](SyncPlanTest& t) { t.book_.Delete(t.HrefWith("UID:s")); },
         {0, 0, 1}, {}, {aoki}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SyncPlanTest& t = *this;
        book_ = {};
        SyncState state = SyncState::Load(file_);
        state.Synced({});
        state.Save();
        std::filesystem::remove(IdentityStore::StatePath(file_));
        WriteFile({kHeader, aoki});
        book_.Put("/dav/hanako/contacts/s.vcf", PhoneCard("s", "佐藤", "健", "さとう", "090-1"));
        Sync();
        ASSERT_EQ(book_.Cards().size(), 2u);
        c.change(t);
        const SyncPlan plan = Sync();
        for (const auto& [side, got, want] :
             {std::tuple{"local", plan.report.local, c.local},
              std::tuple{"server", plan.report.server, c.server}}) {
            EXPECT_EQ(got.added, want.added) << side;
            EXPECT_EQ(got.updated, want.updated) << side;
            EXPECT_EQ(got.deleted, want.deleted) << side;
        }
        EXPECT_FALSE(plan.report.massDelete && c.cards == 2);
        EXPECT_EQ(Records(), c.records);
        EXPECT_EQ(book_.Cards().size(), c.cards);
        ExpectNothingToDo(Sync());
    }
}

}  // namespace
}  // namespace kanadex
