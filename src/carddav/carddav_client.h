#pragma once

#include "carddav/carddav_error.h"
#include "carddav/dav_transport.h"
#include "carddav/multistatus.h"
#include "carddav/server_access.h"

#include <optional>
#include <string>
#include <vector>

namespace kanadex {

struct AddressBook {
    std::string url;   // the whole URL, usable as ServerAccess::url
    std::string name;  // its display name, else the last part of its path
};
struct CardEtag {
    std::string href;  // an absolute path, as the server gives it
    std::string etag;  // quoted, as the server gives it
};
struct CardChanges {
    std::vector<CardEtag> changed;     // added or changed since the token
    std::vector<std::string> removed;  // hrefs
    std::string syncToken;
};
struct FetchedCard {
    std::string href, etag, vcard;  // the vCard's text as the server holds it, UTF-8
};

// The conversation with one CardDAV server. Every call blocks in a local event loop: it needs a
// QCoreApplication, and runs on the thread that made the client, which must have no other event
// loop running. Every fault throws CardDavError.
class CardDavClient {
public:
    // Throws CardDavError BadAddress or PlainHttp before anything is sent.
    explicit CardDavClient(ServerAccess access);

    // The address books under the address given: the address itself when it is one, else
    // those of the user's principal found through /.well-known/carddav.
    std::vector<AddressBook> FindAddressBooks();
    // Every card of a book with its ETag; *syncToken gets the book's token, empty when the
    // server keeps none.
    std::vector<CardEtag> ListCards(const std::string& book, std::string* syncToken);
    // What changed since token; nullopt when the server offers no such report or no longer
    // knows the token (then the caller lists the book).
    std::optional<CardChanges> ChangesSince(const std::string& book, const std::string& token);
    // The cards asked for that still exist, with the hrefs as asked.
    std::vector<FetchedCard> FetchCards(const std::string& book,
                                        const std::vector<std::string>& hrefs);

    enum class WriteResult { Done, Conflict };  // Conflict: another client wrote first (412)
    // ifMatch empty: the card must be new (If-None-Match: *). *newEtag gets the server's ETag,
    // empty when it gave none (then list the book for it).
    WriteResult PutCard(const std::string& href, const std::string& vcard,
                        const std::string& ifMatch, std::string* newEtag);
    // A card already gone counts as deleted.
    WriteResult DeleteCard(const std::string& href, const std::string& ifMatch);

private:
    Multistatus Propfind(const QUrl& url, const char* depth, const char* props);
    // The one resource a Depth 0 PROPFIND names; nullopt for a 404 when missingIsNone.
    std::optional<DavResource> PropfindOne(const QUrl& url, const char* props, bool missingIsNone);
    Multistatus Parsed(const QByteArray& body) const;
    bool IsCollection(const std::string& href, const QUrl& book) const;

    DavTransport transport_;
};

}  // namespace kanadex
