/*
 * Feeds XML written out in the tests to ReadMultistatus and NamesDavCondition, with no server
 * involved. ReadMultistatus gives no value unless the text is one complete multistatus in the DAV:
 * namespace; otherwise it gives the sync token and a DavResource for each href. NamesDavCondition
 * looks in an error body for a named condition. Both go by namespace URI, not by prefix.
 */
#include "carddav/multistatus.h"

#include <gtest/gtest.h>

namespace kanadex {
namespace {

TEST(Multistatus, ReadsPropertiesWhateverThePrefixes) {
    // The same answer with the namespaces bound three ways; only the URIs decide.
    const char* answers[] = {
        R"(<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav"><response>)"
        R"(<href>/u/book/</href><propstat><prop><resourcetype><collection/><C:addressbook/>)"
        R"(</resourcetype><displayname>連絡先</displayname><getetag>"e1"</getetag></prop>)"
        R"(<status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)",
        R"(<D:multistatus xmlns:D="DAV:" xmlns:card="urn:ietf:params:xml:ns:carddav"><D:response>)"
        R"(<D:href>/u/book/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/>)"
        R"(<card:addressbook/></D:resourcetype><D:displayname>連絡先</D:displayname>)"
        R"(<D:getetag>"e1"</D:getetag></D:prop><D:status>HTTP/1.1 200 OK</D:status>)"
        R"(</D:propstat></D:response></D:multistatus>)",
        R"(<?xml version="1.0" encoding="utf-8"?><x:multistatus xmlns:x="DAV:"><x:response>)"
        R"(<x:href>/u/book/</x:href><x:propstat><x:prop><x:resourcetype><x:collection/>)"
        R"(<addressbook xmlns="urn:ietf:params:xml:ns:carddav"/></x:resourcetype>)"
        R"(<x:displayname>連絡先</x:displayname><x:getetag>"e1"</x:getetag></x:prop>)"
        R"(<x:status>HTTP/1.1 200 OK</x:status></x:propstat></x:response></x:multistatus>)",
    };
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        const auto read = ReadMultistatus(answer);
        ASSERT_TRUE(read.has_value());
        ASSERT_EQ(read->resources.size(), 1u);
        const DavResource& book = read->resources[0];
        EXPECT_EQ(book.href, "/u/book/");
        EXPECT_TRUE(book.isCollection);
        EXPECT_TRUE(book.isAddressBook);
        // displayName is optional, so this also fails if the property was not read at all.
        EXPECT_EQ(book.displayName, "連絡先");
        // The quotes are part of the ETag and must be kept.
        EXPECT_EQ(book.etag, "\"e1\"");
    }
}

TEST(Multistatus, TakesOnlyPropertiesTheServerHas) {
    // A 404 propstat lists what is missing; an addressbook element in another namespace is not
    // an address book; a response with several hrefs gives each its status.
    const auto read = ReadMultistatus(
        R"(<multistatus xmlns="DAV:"><sync-token>t2</sync-token><response><href>/u/a.vcf</href>)"
        R"(<propstat><prop><getetag>"a"</getetag><resourcetype><addressbook xmlns="urn:x"/>)"
        R"(</resourcetype></prop><status>HTTP/1.1 200 OK</status></propstat><propstat><prop>)"
        R"(<displayname>missing</displayname></prop><status>HTTP/1.1 404 Not Found</status>)"
        R"(</propstat></response><response><href>/u/b.vcf</href><href>/u/c.vcf</href>)"
        R"(<status>HTTP/1.1 404 Not Found</status></response></multistatus>)");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->syncToken, "t2");
    // Two responses give three resources, because the second response holds two hrefs.
    ASSERT_EQ(read->resources.size(), 3u);
    EXPECT_EQ(read->resources[0].etag, "\"a\"");
    // The text "missing" stands in the 404 propstat, so the property counts as absent rather than
    // as that text or an empty one.
    EXPECT_FALSE(read->resources[0].displayName.has_value());
    EXPECT_FALSE(read->resources[0].isAddressBook);
    // 0 means that the response has no status of its own; the 200 and 404 inside it belong to its
    // propstats.
    EXPECT_EQ(read->resources[0].status, 0);
    EXPECT_EQ(read->resources[1].href, "/u/b.vcf");
    EXPECT_EQ(read->resources[2].href, "/u/c.vcf");
    // The one status of the second response applies to both of its hrefs. This is how a server
    // reports cards that are gone.
    EXPECT_EQ(read->resources[2].status, 404);
}

TEST(Multistatus, RefusesWhatIsNotOne) {
    const char* answers[] = {
        "",
        "not xml at all",
        R"(<multistatus xmlns="DAV:"><response><href>/a</href></response>)",  // cut off
        R"(<multistatus xmlns="urn:other"></multistatus>)",
        R"(<multistatus></multistatus>)",  // no namespace
        R"(<error xmlns="DAV:"><valid-sync-token/></error>)",
        R"(<multistatus xmlns="DAV:"></multistatus><multistatus xmlns="DAV:"/>)",
    };
    // The cut-off answer matters most: its one response is complete, but returning it would pass a
    // partial list off as the whole. The error body is sound DAV: XML with a different root, and
    // the last text has two roots, which XML does not allow.
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        EXPECT_FALSE(ReadMultistatus(answer).has_value());
    }
}

TEST(Multistatus, KeepsTheCardAsItIs) {
    // Leading and trailing line breaks belong to the card; an escaped ampersand is its text.
    const auto read = ReadMultistatus(
        "<multistatus xmlns='DAV:' xmlns:C='urn:ietf:params:xml:ns:carddav'><response><href>/a"
        "</href><propstat><prop><C:address-data>BEGIN:VCARD\nFN:A &amp; B\nEND:VCARD\n"
        "</C:address-data></prop><status>HTTP/1.1 200 OK</status></propstat></response>"
        "</multistatus>");
    ASSERT_TRUE(read.has_value());
    // The text starts right at BEGIN and keeps its last line feed, so nothing is trimmed, and "A
    // &amp; B" is read as "A & B".
    EXPECT_EQ(read->resources.at(0).addressData, "BEGIN:VCARD\nFN:A & B\nEND:VCARD\n");
}

// The condition is asked for by its bare name and found under the prefix D, since D is bound to
// DAV:. The same name in urn:x is not found, nor is another condition in the right namespace.
TEST(Multistatus, FindsAPreconditionInAnErrorBody) {
    EXPECT_TRUE(NamesDavCondition(R"(<D:error xmlns:D="DAV:"><D:valid-sync-token/></D:error>)",
                                  "valid-sync-token"));
    EXPECT_FALSE(NamesDavCondition(R"(<error xmlns="DAV:"><other/></error>)", "valid-sync-token"));
    EXPECT_FALSE(NamesDavCondition(R"(<error xmlns="urn:x"><valid-sync-token/></error>)",
                                   "valid-sync-token"));
}

}  // namespace
}  // namespace kanadex
