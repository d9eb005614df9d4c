/*
 * Checks what CardDavClient does when the address, the certificate, a redirect or the answer is
 * not acceptable. The constructor judges the address, so those tests need no server; the others
 * start a Radicale with a certificate or a MisbehavingServer whose mode and argument choose the
 * fault. Nearly every failure goes through ErrorOf, which also fails the test if the password
 * shows up in the error or in Qt's messages, and is then compared by Kind.
 */
#include "carddav/carddav_client.h"

#include "carddav/carddav_expect.h"
#include "support/test_servers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kanadex {
namespace {

using test::AccessTo;
using test::ErrorOf;
using test::MisbehavingServer;
using test::Radicale;
using Kind = CardDavError::Kind;

// Gives the kind of error the constructor throws, or no value if it accepts the address. Unlike
// with ErrorOf, an accepted address is a normal result here. No request is made.
std::optional<Kind> KindOfConstructing(const ServerAccess& access) {
    try {
        CardDavClient client(access);
    } catch (const CardDavError& error) {
        return error.kind();
    }
    return std::nullopt;
}

TEST(CardDavAddress, RefusesPlainHttpOffThisMachineBeforeConnecting) {
    // 192.0.2.1 is reserved for examples: any attempt to reach it would time out, not refuse.
    const struct {
        const char* url;
        bool confirmed;
        std::optional<Kind> kind;
    } cases[] = {
        {"http://192.0.2.1/dav/", false, Kind::PlainHttp},
        {"HTTP://example.org:8080", false, Kind::PlainHttp},
        {"http://192.0.2.1/dav/", true, std::nullopt},
        {"http://127.0.0.2:8080/", false, std::nullopt},
        {"http://localhost/", false, std::nullopt},
        {"http://[::1]:8080/", false, std::nullopt},
        {"example.org/dav", false, std::nullopt},  // https
        {"https://192.0.2.1/", false, std::nullopt},
        {"ftp://example.org/", false, Kind::BadAddress},
        {"https://", false, Kind::BadAddress},
        {"", false, Kind::BadAddress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ServerAccess access = AccessTo(c.url);
        access.plainHttpConfirmed = c.confirmed;
        EXPECT_EQ(KindOfConstructing(access), c.kind);
    }
}

TEST(CardDavAddress, NeverShowsAPasswordTypedIntoTheAddress) {
    ServerAccess access =
        AccessTo(std::string("http://alice:") + Radicale::kPassword + "@192.0.2.1/");
    // The check for the password is inside ErrorOf. The refused address contains it, so a message
    // that quoted the address as typed would fail there.
    const auto error = ErrorOf([&] { CardDavClient client(access); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), Kind::PlainHttp);
}

TEST(CardDavCertificate, TakesASelfSignedCertificateOnlyOnceAccepted) {
    // True makes the server speak https with a self-signed certificate.
    Radicale server(true);
    const std::string port = std::to_string(server.port());

    // Without a scheme the address is https, and the certificate does not verify.
    const auto refused =
        ErrorOf([&] { CardDavClient(AccessTo("127.0.0.1:" + port)).FindAddressBooks(); });
    ASSERT_TRUE(refused.has_value());
    ASSERT_EQ(refused->kind(), Kind::Untrusted);
    EXPECT_EQ(refused->host(), "127.0.0.1");
    std::string hex;
    // The server shows its fingerprint with colons and the error carries bare lower-case hex:
    // "AB:CD" becomes "abcd". The cast is needed because tolower is undefined for negative char
    // values.
    for (char c : server.fingerprint()) {
        if (c != ':') hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(refused->fingerprint(), hex);
    EXPECT_NE(std::string(refused->what()).find(server.fingerprint()), std::string::npos)
        << refused->what();

    // Accepted in the form either of them shows it; another certificate's is no help.
    for (const std::string& accepted : {server.fingerprint(), hex}) {
        ServerAccess access = AccessTo(server.url());
        access.trustedFingerprints = {accepted};
        // No collection was made, so an empty list is the right answer; a refused certificate
        // would throw instead. Each round uses a new client, so acceptance can come only from the
        // fingerprint in its access.
        EXPECT_TRUE(CardDavClient(access).FindAddressBooks().empty());
    }
    ServerAccess other = AccessTo(server.url());
    // Hex digits that are not this server's fingerprint: having accepted some certificate must not
    // let in another.
    other.trustedFingerprints = {std::string(64, 'a')};
    const auto stillRefused = ErrorOf([&] { CardDavClient(other).FindAddressBooks(); });
    ASSERT_TRUE(stillRefused.has_value());
    EXPECT_EQ(stillRefused->kind(), Kind::Untrusted);
}

TEST(CardDavRedirect, RefusesToFollowToAnotherHost) {
    // The other host records every request that reaches it: none may.
    test::TempDir dir;
    const std::string log = dir.File("other-host.log");
    // Has to exist before the redirecting server, which takes its URL as the target. The directory
    // is declared before both so that it outlives the servers and the log in it.
    MisbehavingServer otherHost("127.0.0.2", "log", log);
    MisbehavingServer redirecting("127.0.0.1", "redirect", otherHost.url() + "alice/");
    // One round starts from the bare address and one from a book's own address; neither may follow
    // the redirect.
    for (const char* path : {"", "alice/book/"}) {
        SCOPED_TRACE(path);
        const auto error =
            ErrorOf([&] { CardDavClient(AccessTo(redirecting.url() + path)).FindAddressBooks(); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), Kind::Redirected);
        EXPECT_EQ(error->host(), "127.0.0.2");
        EXPECT_NE(std::string(error->what()).find("127.0.0.2"), std::string::npos);
    }
    // Read after both rounds are over. A log that was never created also reads as empty, which is
    // the expected result.
    std::ifstream reached(log);
    std::stringstream requests;
    requests << reached.rdbuf();
    EXPECT_EQ(requests.str(), "");
}

TEST(CardDavFaults, NamesWhatWentWrongWithTheAnswer) {
    const struct {
        const char* mode;
        const char* argument;
        // 503 and 500 share one kind, and 401 has its own, while 415 ends as Rejected.
        Kind kind;
    } cases[] = {
        {"drop", "", Kind::Dropped},           {"malformed", "", Kind::Malformed},
        {"foreign", "", Kind::Malformed},      {"huge-declared", "", Kind::TooLarge},
        {"huge-streamed", "", Kind::TooLarge}, {"status", "503", Kind::ServerFault},
        {"status", "500", Kind::ServerFault},  {"status", "415", Kind::Rejected},
        {"status", "401", Kind::Unauthorized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.argument);
        // A new server for each row, so no fault carries over to the next.
        MisbehavingServer server("127.0.0.1", c.mode, c.argument);
        const auto error =
            ErrorOf([&] { CardDavClient(AccessTo(server.url())).ListCards("/book/", nullptr); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), c.kind);
        // The message must name the host, so that the user can tell which server failed.
        EXPECT_NE(std::string(error->what()).find("127.0.0.1"), std::string::npos);
    }
}

}  // namespace
}  // namespace kanadex
