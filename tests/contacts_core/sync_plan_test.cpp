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

    // An empty address book and no last sync, for the next case of a table.
    void StartOver() {
        book_ = {};
        SyncState state = SyncState::Load(file_);
        state.Synced({});
        state.Save();
        std::filesystem::remove(IdentityStore::StatePath(file_));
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
        StartOver();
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

// Both sides changed one record: both versions are kept on both sides and the record is named;
// where both made the same change, they agree.
TEST_F(SyncPlanTest, BothSidesChangingOneRecordKeepBothUnlessTheyAgree) {
    const std::string sato = "さ,佐藤 健,,,,090-1,";
    for (const bool same : {false, true}) {
        SCOPED_TRACE(same ? "same change" : "different changes");
        StartOver();
        WriteFile({kHeader});
        book_.Put("/dav/hanako/contacts/s.vcf", PhoneCard("s", "佐藤", "健", "さとう", "090-1"));
        Sync();
        EditLocally(sato, same ? "さ,佐藤 健,,,,090-7," : "さ,佐藤 健,,,,090-8,");
        EditOnServer("090-1", "090-7");
        const SyncPlan plan = Sync();
        if (same) {
            EXPECT_TRUE(plan.report.conflicts.empty());
            EXPECT_EQ(Records(), (std::vector<std::string>{"さ,佐藤 健,,,,090-7,"}));
            EXPECT_EQ(book_.Cards().size(), 1u);
        } else {
            EXPECT_EQ(plan.report.conflicts, (std::vector<std::string>{"佐藤 健"}));
            EXPECT_EQ(Records(),
                      (std::vector<std::string>{"さ,佐藤 健,,,,090-7,", "さ,佐藤 健,,,,090-8,"}));
            ASSERT_EQ(book_.Cards().size(), 2u);
            EXPECT_NE(book_.Cards().at("/dav/hanako/contacts/s.vcf").vcard.find("090-8"),
                      std::string::npos);
            EXPECT_NE(book_.Cards().at(HrefWith("090-7")).vcard.find("UID:s-"), std::string::npos);
        }
        ExpectNothingToDo(Sync());
    }
}

// A sync cut off after its PUTs, before the data file and the state were written, is simply
// made again: what landed on the server agrees with the data file, nothing is doubled.
TEST_F(SyncPlanTest, SyncCutOffHalfWayIsSafeToRedo) {
    WriteFile({kHeader, "あ,青木 一郎,000-1,,,,"});
    book_.Put("/dav/hanako/contacts/s.vcf", PhoneCard("s", "佐藤", "健", "さとう", "090-1"));
    Sync();
    EditLocally("あ,青木 一郎,000-1,,,,", "あ,青木 一郎,000-2,,,,");
    AddLocally("た,田中 花子,000-3,,,,");
    EditOnServer("090-1", "090-7");
    book_.Put("/dav/hanako/contacts/n.vcf", PhoneCard("n", "中村", "誠", "なかむら", "1"));
    const SyncPlan cut = Plan();
    book_.Apply(cut.server);

    const SyncPlan redo = Sync();
    EXPECT_TRUE(redo.server.empty());
    EXPECT_TRUE(redo.report.conflicts.empty());
    EXPECT_EQ(Records(), (std::vector<std::string>{"あ,青木 一郎,000-2,,,,", "さ,佐藤 健,,,,090-7,",
                                                   "た,田中 花子,000-3,,,,", "な,中村 誠,,,,1,"}));
    EXPECT_EQ(book_.Cards().size(), 4u);
    ExpectNothingToDo(Sync());
}

// A record changed here and deleted on the server is not lost: it goes out again as new.
TEST_F(SyncPlanTest, RecordChangedHereAndDeletedThereGoesOutAsNew) {
    WriteFile({kHeader});
    book_.Put("/dav/hanako/contacts/s.vcf", PhoneCard("s", "佐藤", "健", "さとう", "090-1"));
    Sync();
    EditLocally("さ,佐藤 健,,,,090-1,", "さ,佐藤 健,,,,090-9,");
    book_.Delete("/dav/hanako/contacts/s.vcf");
    const SyncPlan plan = Sync();
    ASSERT_EQ(plan.server.size(), 1u);
    EXPECT_EQ(plan.server[0].kind, ServerAction::Kind::Create);
    EXPECT_EQ(plan.server[0].href, "/dav/hanako/contacts/s.vcf");
    EXPECT_EQ(Records(), (std::vector<std::string>{"さ,佐藤 健,,,,090-9,"}));
    ExpectNothingToDo(Sync());
}

// More than a fifth of either side's records deleted is a mass delete.
TEST_F(SyncPlanTest, DeletingMoreThanAFifthOfEitherSideIsAMassDelete) {
    const std::vector<std::string> records = {"あ,青木,1,,,,", "い,井上,2,,,,", "う,上田,3,,,,",
                                              "え,江藤,4,,,,", "お,大野,5,,,,"};
    const struct {
        const char* what;
        std::size_t localDeletes;
        std::size_t serverDeletes;
        bool mass;
    } cases[] = {
        {"one of five here", 1, 0, false}, {"two of five here", 2, 0, true},
        {"one of five there", 0, 1, false}, {"two of five there", 0, 2, true},
        {"nothing", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartOver();
        std::vector<std::string> lines = {kHeader};
        lines.insert(lines.end(), records.begin(), records.end());
        WriteFile(lines);
        Sync();
        ASSERT_EQ(book_.Cards().size(), 5u);
        for (std::size_t i = 0; i < c.localDeletes; ++i) {
            EditLocally(records[i], "");
        }
        for (std::size_t i = 0; i < c.serverDeletes; ++i) {
            book_.Delete(book_.Cards().begin()->first);
        }
        EXPECT_EQ(Plan().report.massDelete, c.mass);
    }
}

// A card with a character Shift-JIS cannot hold stays on the server, is listed, and is listed
// again at the next sync, as is one whose edit brings such a character.
TEST_F(SyncPlanTest, CardsShiftJisCannotHoldAreListedAndLeftOnTheServer) {
    WriteFile({kHeader});
    book_.Put("/dav/hanako/contacts/s.vcf", PhoneCard("s", "佐藤", "健", "さとう", "090-1"));
    book_.Put("/dav/hanako/contacts/e.vcf", PhoneCard("e", "🎂", "太郎", "たろう", "090-2"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const SyncPlan plan = Sync();
        ASSERT_EQ(plan.report.cannotComeIn.size(), 1u);
        EXPECT_EQ(plan.report.cannotComeIn[0].href, "/dav/hanako/contacts/e.vcf");
        EXPECT_EQ(plan.report.cannotComeIn[0].unstorable, std::vector<char32_t>{U'🎂'});
        EXPECT_EQ(Records(), (std::vector<std::string>{"さ,佐藤 健,,,,090-1,"}));
        EXPECT_EQ(book_.Cards().size(), 2u);
    }
    EditOnServer("N:佐藤;健", "N:佐藤;健🎂");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const SyncPlan plan = Sync();
        EXPECT_EQ(plan.report.cannotComeIn.size(), 2u);
        EXPECT_TRUE(plan.local.empty());
        EXPECT_TRUE(plan.server.empty());
        EXPECT_EQ(Records(), (std::vector<std::string>{"さ,佐藤 健,,,,090-1,"}));
    }
}

// Bytes that are no CP932 text, or a code CP932 holds twice, would come back as other bytes.
TEST_F(SyncPlanTest, RecordsThatWouldComeBackAsOtherBytesStayAndAreListed) {
    test::WriteBytes(file_, Cp932(kHeader) + "\r\n" + Cp932("あ,青木,") + "\x81\r\n" +
                                Cp932("あ,安藤,,,,,") + "\r\n");
    const SyncPlan plan = Sync();
    ASSERT_EQ(plan.report.cannotGoOut.size(), 1u);
    EXPECT_EQ(plan.report.cannotGoOut[0].line, Cp932("あ,青木,") + "\x81");
    EXPECT_EQ(plan.server.size(), 1u);
    EXPECT_EQ(book_.Cards().size(), 1u);
}

// The local part of a sync is one step: taken back, the file is as it was byte for byte.
TEST_F(SyncPlanTest, UndoOfTheSyncRestoresTheFileByteForByte) {
    WriteFile({kHeader, "0,家族", "あ,青木 一郎,000-1,,,,", "1,実家,000-2,,,,",
               "さ,佐藤 健,,,,090-1,"});
    book_.Put("/dav/hanako/contacts/t.vcf", PhoneCard("t", "田中", "花子", "たなか", "090-5"));
    Sync();
    const std::string before = test::ReadBytes(file_);
    EditOnServer("090-5", "090-6");
    book_.Delete(HrefWith("FN:佐藤 健"));
    book_.Delete(HrefWith("FN:実家"));
    book_.Put("/dav/hanako/contacts/n.vcf", PhoneCard("n", "中村", "誠", "なかむら", "1"));
    book_.Put("/dav/hanako/contacts/k.vcf", PhoneCard("k", "加藤", "愛", "かとう", "2"));
    const SyncPlan plan = Sync();
    EXPECT_EQ(plan.report.local.added, 2u);
    EXPECT_EQ(plan.report.local.updated, 1u);
    EXPECT_EQ(plan.report.local.deleted, 2u);
    EXPECT_NE(test::ReadBytes(file_), before);
    ASSERT_TRUE(history_.CanUndo());
    ASSERT_TRUE(history_.Undo(file_));
    EXPECT_EQ(test::ReadBytes(file_), before);
}

// A change another program makes meanwhile is kept; what the sync could not do is not agreed,
// and the next sync compares it afresh.
TEST_F(SyncPlanTest, AnotherProgramsChangeMeanwhileIsKept) {
    WriteFile({kHeader});
    book_.Put("/dav/hanako/contacts/s.vcf", PhoneCard("s", "佐藤", "健", "さとう", "090-1"));
    Sync();
    EditOnServer("090-1", "090-7");
    const SyncPlan plan = Plan();
    // An editor rewrites the line between the plan and the save.
    WriteFile({kHeader, "さ,佐藤 健,,,,090-1,メモ"});
    IdentityStore identities = IdentityStore::Load(file_);
    const SyncApplied applied = ApplySync(file_, plan, identities);
    ASSERT_EQ(applied.done.size(), 1u);
    EXPECT_FALSE(applied.done[0]);
    EXPECT_EQ(Records(), (std::vector<std::string>{"さ,佐藤 健,,,,090-1,メモ"}));
    EXPECT_TRUE(NextSync(plan, applied, {}, "").cards.empty());
}

TEST(NewCardHrefTest, PathOfTheAddressBookAndTheUidEscaped) {
    const struct {
        std::string url;
        std::string uid;
        std::string href;
    } cases[] = {
        {"https://dav.example.org/dav/a/book/", "x-1", "/dav/a/book/x-1.vcf"},
        {"https://dav.example.org:8443/dav/a/book", "x", "/dav/a/book/x.vcf"},
        {"http://127.0.0.1:5232/a/b/?x=1", "x", "/a/b/x.vcf"},
        {"https://dav.example.org", "x", "/x.vcf"},
        {"/a/b/", "mail@x/y z;佐", "/a/b/mail%40x%2Fy%20z%3B%E4%BD%90.vcf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(NewCardHref(c.url, c.uid), c.href);
    }
}

// A card's href compares by what its escapes stand for, whichever way the server writes them.
TEST_F(SyncPlanTest, HrefsCompareByWhatTheirEscapesStandFor) {
    WriteFile({kHeader, "あ,青木,1,,,,"});
    IdentityStore identities = IdentityStore::Load(file_);
    identities.Set(Cp932("あ,青木,1,,,,"), {"a@b", ""});
    identities.Save();
    Sync();
    ASSERT_EQ(book_.Cards().size(), 1u);
    ASSERT_EQ(book_.Cards().begin()->first, "/dav/hanako/contacts/a%40b.vcf");
    const AddressBook::Card card = book_.Cards().begin()->second;
    book_.Delete("/dav/hanako/contacts/a%40b.vcf");
    book_.Put("/dav/hanako/contacts/a@b.vcf", card.vcard);
    SyncState state = SyncState::Load(file_);
    LastSync last = state.Last();
    last.cards.at(0).etag = book_.Cards().begin()->second.etag;
    state.Synced(last);
    state.Save();
    ExpectNothingToDo(Sync());
    EXPECT_EQ(Records(), (std::vector<std::string>{"あ,青木,1,,,,"}));
}

}  // namespace
}  // namespace kanadex
