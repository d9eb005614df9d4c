/*
 * Runs CardDavClient against a real Radicale server. Each test gets its own server holding one
 * address book, and a client whose access is built from that server's URL. The tests follow the
 * values the calls hand on: PutCard gives the ETag that the next PutCard or DeleteCard of that
 * card must name, and ListCards gives the token from which ChangesSince counts. A second client
 * plays another device where a conflict or a foreign change is wanted. Failures are caught through
 * ErrorOf and told apart by their Kind.
 */
#include "carddav/carddav_client.h"

#include "carddav/carddav_expect.h"
#include "support/test_servers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kanadex {
namespace {

using test::AccessTo;
using test::ErrorOf;
using test::Radicale;
using Kind = CardDavError::Kind;
using Write = CardDavClient::WriteResult;

// Builds a small vCard with CRLF line ends. The name goes whole into the first part of N and the
// four semicolons leave the other parts empty, so Card("a", "A") has "FN:A" and "N:A;;;;". Nothing
// is escaped: a name with a comma, semicolon or line break would change the card's structure.
std::string Card(const std::string& uid, const std::string& name) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nN:" + name +
           ";;;;\r\nEND:VCARD\r\n";
}

// A server with the user's book, and one client of it.
class CardDavClientTest : public testing::Test {
protected:
    void SetUp() override { server_.MakeCollection("/alice/book/", true, "連絡先"); }
    // The server's URL ends in a slash, so the path is added without one.
    std::string BookUrl() const { return server_.url() + "alice/book/"; }

    // Must stand before client_, whose initializer asks it for the URL: members are built in the
    // order they are declared.
    Radicale server_;
    CardDavClient client_{AccessTo(server_.url())};
};

TEST_F(CardDavClientTest, FindsTheAddressBooksFromWhatTheUserTyped) {
    server_.MakeCollection("/alice/work/", true, "仕事");
    server_.MakeCollection("/alice/calendar/", false);
    // One server under two host names. The books found must carry the host the user typed, so each
    // case states the origin it expects.
    const std::string byNumber = server_.url();
    const std::string byName = "http://localhost:" + std::to_string(server_.port()) + "/";
    // Each book as (path, name); the calendar beside them is no address book.
    using Books = std::vector<std::pair<std::string, std::string>>;
    // In the order of their URLs, since the result is sorted before the comparison and the server
    // may list the books in another order.
    const Books both{{"alice/book/", "連絡先"}, {"alice/work/", "仕事"}};
    const struct {
        std::string typed, origin;
        Books found;
    } cases[] = {
        {byNumber, byNumber, both},                           // through the well-known address
        {byName.substr(0, byName.size() - 1), byName, both},  // no path at all
        {byNumber + "alice/", byNumber, both},                // the principal
        {byNumber + "alice/book/", byNumber, {both[0]}},      // a book is its own answer
        {byNumber + "alice/book", byNumber, {both[0]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto found = CardDavClient(AccessTo(c.typed)).FindAddressBooks();
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.url < b.url; });
        ASSERT_EQ(found.size(), c.found.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].url, c.origin + c.found[i].first);
            EXPECT_EQ(found[i].name, c.found[i].second);
        }
    }
}

TEST_F(CardDavClientTest, ListsFetchesWritesAndDeletesCards) {
    std::string token;
    // Even an empty book has a token, so changes can be followed from the start.
    EXPECT_TRUE(client_.ListCards(BookUrl(), &token).empty());
    EXPECT_FALSE(token.empty());

    // A name outside ASCII and a path the server must percent-encode.
    const std::string href = "/alice/book/%E5%B1%B1%E7%94%B0%20x.vcf";
    std::string etag;
    // An empty ETag says the card is new; the ETag of the stored version comes back through the
    // last argument.
    ASSERT_EQ(client_.PutCard(href, Card("u1", "山田 太郎"), "", &etag), Write::Done);
    EXPECT_FALSE(etag.empty());

    // The book may be given as a path as well as a full URL, and nullptr says that the token is
    // not wanted.
    const auto listed = client_.ListCards("/alice/book/", nullptr);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].etag, etag);
    // Asks with the href as the server listed it, which need not be spelled as the one built
    // above; the answer must repeat it so that a caller can match cards to its request.
    const auto fetched = client_.FetchCards("/alice/book/", {listed[0].href});
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].href, listed[0].href);
    EXPECT_EQ(fetched[0].etag, etag);
    EXPECT_NE(fetched[0].vcard.find("FN:山田 太郎"), std::string::npos) << fetched[0].vcard;

    std::string changedEtag;
    // With an ETag the call replaces that version and no other. The changed content must get a new
    // ETag, and the delete below has to name that one.
    ASSERT_EQ(client_.PutCard(href, Card("u1", "山田 花子"), etag, &changedEtag), Write::Done);
    EXPECT_NE(changedEtag, etag);
    // at(0) throws on an empty answer, which fails the test instead of reading past the end.
    EXPECT_NE(client_.FetchCards(BookUrl(), {href}).at(0).vcard.find("FN:山田 花子"),
              std::string::npos);

    ASSERT_EQ(client_.DeleteCard(href, changedEtag), Write::Done);
    EXPECT_TRUE(client_.ListCards(BookUrl(), nullptr).empty());
    // A card asked for that is gone is left out; one already deleted stays deleted.
    EXPECT_TRUE(client_.FetchCards(BookUrl(), {href}).empty());
    EXPECT_EQ(client_.DeleteCard(href, changedEtag), Write::Done);
}

TEST_F(CardDavClientTest, FetchesMoreCardsThanOneRequestAsksFor) {
    // One card more than a request asks for, and one that was never there.
    std::vector<std::string> hrefs;
    // 0 to 100 makes 101 cards, and never.vcf makes 102 hrefs. Exactly 101 cards back means that
    // no request's share was lost and that the missing card did not spoil the others.
    for (int i = 0; i < 101; ++i) {
        hrefs.push_back("/alice/book/" + std::to_string(i) + ".vcf");
        ASSERT_EQ(client_.PutCard(hrefs.back(), Card(std::to_string(i), "N" + std::to_string(i)),
                                  "", nullptr),
                  Write::Done);
    }
    hrefs.push_back("/alice/book/never.vcf");
    const auto fetched = client_.FetchCards(BookUrl(), hrefs);
    ASSERT_EQ(fetched.size(), 101u);
    for (const auto& card : fetched) {
        // "/alice/book/" is 12 characters and ".vcf" is 4, hence 16: "/alice/book/37.vcf" has 18,
        // which leaves 2 for "37".
        const std::string number = card.href.substr(12, card.href.size() - 16);
        // The line feed ends the number, so that "N1" does not match the card of N10. The card was
        // sent with CRLF but is expected back with a bare line feed.
        EXPECT_NE(card.vcard.find("FN:N" + number + "\n"), std::string::npos) << card.href;
    }
}

TEST_F(CardDavClientTest, TellsWhatAnotherClientChanged) {
    ASSERT_EQ(client_.PutCard("/alice/book/a.vcf", Card("a", "A"), "", nullptr), Write::Done);
    ASSERT_EQ(client_.PutCard("/alice/book/b.vcf", Card("b", "B"), "", nullptr), Write::Done);
    std::string token;
    std::string aEtag;
    // The token has to be taken before the other client writes, as it marks the state the changes
    // are counted from.
    for (const auto& card : client_.ListCards(BookUrl(), &token)) {
        if (card.href == "/alice/book/a.vcf") aEtag = card.etag;
    }

    CardDavClient other(AccessTo(BookUrl()));
    std::string cEtag;
    // aEtag goes in as the version to replace and comes out as the new one, which the change list
    // must report.
    ASSERT_EQ(other.PutCard("/alice/book/a.vcf", Card("a", "A2"), aEtag, &aEtag), Write::Done);
    ASSERT_EQ(other.PutCard("/alice/book/c.vcf", Card("c", "C"), "", &cEtag), Write::Done);
    // For a delete an empty ETag means whatever version is there, whereas for PutCard it means
    // that there is none yet.
    ASSERT_EQ(other.DeleteCard("/alice/book/b.vcf", ""), Write::Done);

    const auto changes = client_.ChangesSince(BookUrl(), token);
    ASSERT_TRUE(changes.has_value());
    auto changed = changes->changed;
    std::sort(changed.begin(), changed.end(),
              [](const auto& x, const auto& y) { return x.href < y.href; });
    // A changed card and a new one both count as changed; a deleted one is reported by its href
    // alone.
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].href, "/alice/book/a.vcf");
    EXPECT_EQ(changed[0].etag, aEtag);
    EXPECT_EQ(changed[1].href, "/alice/book/c.vcf");
    EXPECT_EQ(changed[1].etag, cEtag);
    EXPECT_EQ(changes->removed, std::vector<std::string>{"/alice/book/b.vcf"});
    EXPECT_NE(changes->syncToken, token);

    // The new token already covers those three writes, so counting from it gives an answer that is
    // present but empty.
    const auto none = client_.ChangesSince(BookUrl(), changes->syncToken);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->changed.empty());
    EXPECT_TRUE(none->removed.empty());
}

TEST_F(CardDavClientTest, AsksForAListingWhenTheTokenIsNotKnown) {
    // No value means that the book must be listed afresh, which differs from a present answer
    // without changes. The last token holds markup characters, which would break an XML request
    // unless escaped.
    for (const std::string token : {"", "http://radicale.org/ns/sync/0123456789abcdef", "x<&>"}) {
        SCOPED_TRACE(token);
        EXPECT_FALSE(client_.ChangesSince(BookUrl(), token).has_value());
    }
}

TEST_F(CardDavClientTest, NeverOverwritesAnotherClientsWrite) {
    std::string etag;
    ASSERT_EQ(client_.PutCard("/alice/book/a.vcf", Card("a", "Mine"), "", &etag), Write::Done);
    CardDavClient other(AccessTo(server_.url()));
    // This write makes the first client's ETag stale.
    ASSERT_EQ(other.PutCard("/alice/book/a.vcf", Card("a", "Theirs"), etag, nullptr), Write::Done);

    // A stale ETag, and a new card on an href that is taken: each a conflict, nothing written.
    std::string untouched = "kept";
    EXPECT_EQ(client_.PutCard("/alice/book/a.vcf", Card("a", "Mine again"), etag, &untouched),
              Write::Conflict);
    // On a conflict the ETag output keeps what the caller had in it.
    EXPECT_EQ(untouched, "kept");
    EXPECT_EQ(client_.PutCard("/alice/book/a.vcf", Card("a", "New"), "", nullptr), Write::Conflict);
    EXPECT_EQ(client_.DeleteCard("/alice/book/a.vcf", etag), Write::Conflict);
    // The other client's text shows that neither the two refused writes nor the refused delete
    // took effect.
    const auto kept = client_.FetchCards(BookUrl(), {"/alice/book/a.vcf"});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(kept[0].vcard.find("FN:Theirs"), std::string::npos);
}

TEST_F(CardDavClientTest, SaysWhatTheServerRefused) {
    ServerAccess wrongPassword = AccessTo(server_.url());
    wrongPassword.password = "wrong";
    const auto refused = ErrorOf([&] { CardDavClient(wrongPassword).FindAddressBooks(); });
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->kind(), Kind::Unauthorized);
    EXPECT_NE(std::string(refused->what()).find("127.0.0.1"), std::string::npos);
    // ErrorOf looks for the real password only, so the mistyped one is looked for here.
    EXPECT_EQ(std::string(refused->what()).find("wrong"), std::string::npos);

    server_.MakeCollection("/alice/empty/", true);
    const struct {
        const char* book;
        Kind kind;
    } cases[] = {
        {"/bob/", Kind::Forbidden},  // another user's
        {"/alice/missing/", Kind::NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.book);
        const auto error = ErrorOf([&] { client_.ListCards(c.book, nullptr); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), c.kind);
    }
}

TEST_F(CardDavClientTest, KeepsToTheServerItWasGiven) {
    // hrefs from elsewhere never get the credentials.
    for (const char* href : {"http://127.0.0.2:1/alice/book/", "https://example.org/alice/book/"}) {
        SCOPED_TRACE(href);
        // The kind is Redirected although no server sent a redirect: an href on another host is
        // treated alike, even when that host is a loopback address too.
        const auto error = ErrorOf([&] { client_.ListCards(href, nullptr); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), Kind::Redirected);
    }
}

TEST_F(CardDavClientTest, GivesUpOnAServerThatStopsAnswering) {
    ServerAccess access = AccessTo(server_.url());
    access.timeout = std::chrono::milliseconds(300);
    CardDavClient client(access);
    server_.Pause();
    const auto stopped = ErrorOf([&] { client.ListCards(BookUrl(), nullptr); });
    // Resumed before the first ASSERT, which would leave the test and the server still paused.
    server_.Resume();
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->kind(), Kind::Timeout);

    server_.Kill();
    // A paused server lets the 300 ms run out, but a killed one cannot be connected to, so the
    // kind differs.
    const auto gone = ErrorOf([&] { client.ListCards(BookUrl(), nullptr); });
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(gone->kind(), Kind::Unreachable);
}

}  // namespace
}  // namespace kanadex
