/*
 * Speaks CardDAV with one server: it builds the XML requests, sends them through the transport and
 * turns the multistatus answers into books, cards and changes. FindAddressBooks gives the book
 * URLs that the other calls take. ListCards gives a book's full state with a token, ChangesSince
 * moves on from such a token, and FetchCards gets the text of the cards that either one names.
 * PutCard and DeleteCard use the ETags from those answers to notice a change made by another
 * client. Statuses with no meaning of their own here become exceptions.
 */
#include "carddav/carddav_client.h"

#include "carddav/multistatus.h"

#include <algorithm>
#include <map>

namespace kanadex {
namespace {

using Kind = CardDavError::Kind;
using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

// Declared as UTF-8 to match the XML prologs and the bytes that Escaped produces.
const QByteArray kXml = "application/xml; charset=utf-8";
const QByteArray kNamespaces = R"(xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav")";
// Cards asked for in one multiget, which keeps each answer far below the answer limit.
constexpr size_t kCardsPerFetch = 100;

// Hrefs and tokens come from outside and may hold characters that XML reserves: "a&b" has to go
// out as "a&amp;b", or the request would not parse.
QByteArray Escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped().toUtf8();
}

// A path as a key that does not depend on how the server chose to percent-encode it or
// whether a collection's trailing slash was written.
QString PathKey(const QUrl& url) {
    // "/books/a%20b/" and "/books/a b" both give "/books/a b". The loop stops at one character, so
    // the root stays "/".
    QString path = url.path(QUrl::FullyDecoded);
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path;
}

// A bare abc gains quotes, as the If-Match header requires; a tag already quoted, or a weak one
// starting with W/, passes unchanged.
QByteArray Quoted(const std::string& etag) {
    const QByteArray value = QByteArray::fromStdString(etag);
    return value.startsWith('"') || value.startsWith("W/") ? value : '"' + value + '"';
}

// "/dav/books/work/" gives "work": PathKey has already dropped the trailing slash, which would
// otherwise leave an empty name.
std::string LastSegment(const QUrl& url) {
    const QString path = PathKey(url);
    return path.mid(path.lastIndexOf(u'/') + 1).toStdString();
}

}  // namespace

CardDavClient::CardDavClient(ServerAccess access) : transport_(std::move(access)) {}

Multistatus CardDavClient::Parsed(const QByteArray& body) const {
    std::optional<Multistatus> parsed = ReadMultistatus(body);
    if (!parsed) throw CardDavError(Kind::Malformed, transport_.host());
    return std::move(*parsed);
}

// props is pasted in unescaped, so it must be well-formed XML and use only the prefixes d and c,
// which kNamespaces declares.
Multistatus CardDavClient::Propfind(const QUrl& url, const char* depth, const char* props) {
    const QByteArray body = R"(<?xml version="1.0" encoding="utf-8"?><d:propfind )" + kNamespaces +
                            "><d:prop>" + props + "</d:prop></d:propfind>";
    const DavAnswer answer =
        transport_.Send("PROPFIND", url, body, Headers{{"Depth", depth}, {"Content-Type", kXml}});
    // Only 207 carries a multistatus body, so even a plain 200 counts as a fault.
    if (answer.status != 207) throw transport_.Unexpected(answer.status);
    return Parsed(answer.body);
}

std::optional<DavResource> CardDavClient::PropfindOne(const QUrl& url, const char* props,
                                                      bool missingIsNone) {
    try {
        Multistatus answer = Propfind(url, "0", props);
        // An answer without any resource is malformed, not missing, so missingIsNone does not
        // cover it.
        if (answer.resources.empty()) throw CardDavError(Kind::Malformed, transport_.host());
        return std::move(answer.resources.front());
    } catch (const CardDavError& error) {
        if (missingIsNone && error.kind() == Kind::NotFound) return std::nullopt;
        throw;
    }
}

// Tells the book's own entry from its cards in an answer. Resolving first makes a full URL and a
// bare path comparable.
bool CardDavClient::IsCollection(const std::string& href, const QUrl& book) const {
    return PathKey(transport_.Resolve(href)) == PathKey(book);
}

std::vector<AddressBook> CardDavClient::FindAddressBooks() {
    const char* whoAmI = "<d:current-user-principal/><d:resourcetype/><d:displayname/>";
    auto bookOf = [&](const DavResource& resource) {
        const QUrl url = transport_.Resolve(resource.href);
        const std::string name = resource.displayName.value_or("");
        return AddressBook{url.toString(QUrl::FullyEncoded).toStdString(),
                           name.empty() ? LastSegment(url) : name};
    };
    // A bare server address goes through the well-known address, which servers without one
    // answer with 404; then the server's root stands for it.
    const QUrl start = transport_.start();
    std::optional<DavResource> here;
    // An address with a path of its own is taken at its word, and the well-known address is not
    // tried.
    if (start.path() == QLatin1String("/")) {
        here = PropfindOne(transport_.Resolve("/.well-known/carddav"), whoAmI, true);
    }
    // Here a 404 is thrown to the caller, since no further address is left to try; after this line
    // here always holds a value.
    if (!here) here = PropfindOne(start, whoAmI, false);
    if (here->isAddressBook) return {bookOf(*here)};

    // Each step falls back on the one before: without a principal the resource found stands for
    // it, and without a home set the principal's own address is searched.
    const QUrl principal = transport_.Resolve(here->principal.value_or(here->href));
    // Dereferencing is sound because with missingIsNone false the call either returns a resource
    // or throws.
    const DavResource owner = *PropfindOne(principal, "<c:addressbook-home-set/>", false);
    const QUrl home =
        owner.addressBookHome ? transport_.Resolve(*owner.addressBookHome) : principal;
    std::vector<AddressBook> books;
    for (const DavResource& resource :
         Propfind(home, "1", "<d:resourcetype/><d:displayname/>").resources) {
        if (resource.isAddressBook) books.push_back(bookOf(resource));
    }
    return books;
}

std::vector<CardEtag> CardDavClient::ListCards(const std::string& book, std::string* syncToken) {
    const QUrl url = transport_.Resolve(book);
    std::vector<CardEtag> cards;
    std::string token;
    // The answer lives until the loop ends, so its strings can be moved out instead of copied.
    for (DavResource& resource :
         Propfind(url, "1", "<d:resourcetype/><d:getetag/><d:sync-token/>").resources) {
        if (IsCollection(resource.href, url)) {
            // Depth 1 returns the book along with its contents; its own entry supplies the token
            // and is not listed as a card.
            token = resource.syncToken.value_or("");
        } else if (resource.status == 0 && !resource.isCollection) {
            cards.push_back({std::move(resource.href), resource.etag.value_or("")});
        }
    }
    if (syncToken != nullptr) *syncToken = token;
    return cards;
}

std::optional<CardChanges> CardDavClient::ChangesSince(const std::string& book,
                                                       const std::string& token) {
    // Gives the same result as a token the server no longer knows, so a caller without one falls
    // into listing the book, with no request sent.
    if (token.empty()) return std::nullopt;
    const QUrl url = transport_.Resolve(book);
    CardChanges changes;
    std::string from = token;
    for (;;) {
        const QByteArray body = R"(<?xml version="1.0" encoding="utf-8"?><d:sync-collection )" +
                                kNamespaces + "><d:sync-token>" + Escaped(from) +
                                "</d:sync-token><d:sync-level>1</d:sync-level>"
                                "<d:prop><d:getetag/></d:prop></d:sync-collection>";
        const DavAnswer answer =
            transport_.Send("REPORT", url, body, Headers{{"Depth", "0"}, {"Content-Type", kXml}});
        // A 403 or 409 means "list instead" only when the body names one of these conditions. Any
        // other, such as a plain lack of permission, is thrown below.
        const bool refused = (answer.status == 403 || answer.status == 409) &&
                             (NamesDavCondition(answer.body, "valid-sync-token") ||
                              NamesDavCondition(answer.body, "supported-report"));
        if (refused || answer.status == 405 || answer.status == 501) return std::nullopt;
        if (answer.status != 207) throw transport_.Unexpected(answer.status);

        Multistatus page = Parsed(answer.body);
        // Without a new token the caller could not ask for the next changes, nor this loop for the
        // next part.
        if (page.syncToken.empty()) throw CardDavError(Kind::Malformed, transport_.host());
        // A server that answers in parts marks the book itself 507 and gives the token of the
        // part; a card may change in one part and go in a later one.
        bool truncated = false;
        for (DavResource& resource : page.resources) {
            if (IsCollection(resource.href, url)) {
                truncated = resource.status == 507;
                continue;
            }
            // The latest word on a card wins: if a.vcf is changed in part one and 404 in part two,
            // it leaves changed and ends up only in removed. Both erasures need the href, so they
            // come before it is moved.
            std::erase(changes.removed, resource.href);
            std::erase_if(changes.changed,
                          [&](const CardEtag& card) { return card.href == resource.href; });
            if (resource.status == 404) {
                changes.removed.push_back(std::move(resource.href));
            } else if (resource.etag) {
                changes.changed.push_back({std::move(resource.href), *resource.etag});
            }
        }
        changes.syncToken = page.syncToken;
        if (!truncated) return changes;
        // The next request starts where this part ended, while changes keeps growing; the caller
        // sees only the merged result and the last token.
        from = page.syncToken;
    }
}

std::vector<FetchedCard> CardDavClient::FetchCards(const std::string& book,
                                                   const std::vector<std::string>& hrefs) {
    const QUrl url = transport_.Resolve(book);
    std::vector<FetchedCard> cards;
    // 250 hrefs go out as requests of 100, 100 and 50; an empty list sends nothing and returns no
    // cards.
    for (size_t first = 0; first < hrefs.size(); first += kCardsPerFetch) {
        // Leads from the normalized path back to the href as asked, so the caller can match cards
        // even when the server spells the path differently.
        std::map<QString, std::string> asked;
        QByteArray body = R"(<?xml version="1.0" encoding="utf-8"?><c:addressbook-multiget )" +
                          kNamespaces + "><d:prop><d:getetag/><c:address-data/></d:prop>";
        for (size_t i = first; i < std::min(hrefs.size(), first + kCardsPerFetch); ++i) {
            const QUrl card = transport_.Resolve(hrefs[i]);
            asked[PathKey(card)] = hrefs[i];
            // Encoded twice for two readers: percent-encoding for the URL, then XML escaping,
            // since an ampersand is legal in a path.
            body += "<d:href>" + Escaped(card.path(QUrl::FullyEncoded).toStdString()) + "</d:href>";
        }
        body += "</c:addressbook-multiget>";
        const DavAnswer answer =
            transport_.Send("REPORT", url, body, Headers{{"Depth", "1"}, {"Content-Type", kXml}});
        if (answer.status != 207) throw transport_.Unexpected(answer.status);
        for (DavResource& resource : Parsed(answer.body).resources) {
            if (resource.status == 404) continue;  // gone since it was listed
            // One card without its text fails the whole fetch, so the caller never takes an
            // incomplete card for a real one.
            if (!resource.addressData) throw CardDavError(Kind::Malformed, transport_.host());
            const auto found = asked.find(PathKey(transport_.Resolve(resource.href)));
            cards.push_back({found != asked.end() ? found->second : std::move(resource.href),
                             resource.etag.value_or(""), std::move(*resource.addressData)});
        }
    }
    return cards;
}

CardDavClient::WriteResult CardDavClient::PutCard(const std::string& href, const std::string& vcard,
                                                  const std::string& ifMatch,
                                                  std::string* newEtag) {
    Headers headers{{"Content-Type", "text/vcard; charset=utf-8"}};
    // Every PUT carries one of the two conditions, so 412 means either that a card already exists
    // at a new href or that the ETag no longer matches.
    headers.push_back(ifMatch.empty()
                          ? std::pair<QByteArray, QByteArray>("If-None-Match", "*")
                          : std::pair<QByteArray, QByteArray>("If-Match", Quoted(ifMatch)));
    const DavAnswer answer =
        transport_.Send("PUT", transport_.Resolve(href), QByteArray::fromStdString(vcard), headers);
    if (answer.status == 412) return WriteResult::Conflict;
    if (answer.status < 200 || answer.status > 299) throw transport_.Unexpected(answer.status);
    if (newEtag != nullptr) *newEtag = answer.etag.toStdString();
    return WriteResult::Done;
}

CardDavClient::WriteResult CardDavClient::DeleteCard(const std::string& href,
                                                     const std::string& ifMatch) {
    Headers headers;
    // Without an ETag the deletion is unconditional.
    if (!ifMatch.empty()) headers.push_back({"If-Match", Quoted(ifMatch)});
    const DavAnswer answer = transport_.Send("DELETE", transport_.Resolve(href), {}, headers);
    if (answer.status == 412) return WriteResult::Conflict;
    // Counting 404 as done makes it harmless to repeat a deletion whose answer was lost.
    if (answer.status == 404 || (answer.status >= 200 && answer.status <= 299)) {
        return WriteResult::Done;
    }
    throw transport_.Unexpected(answer.status);
}

}  // namespace kanadex
