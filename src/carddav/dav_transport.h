#pragma once

#include "carddav/carddav_error.h"
#include "carddav/server_access.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QUrl>

#include <string>
#include <utility>
#include <vector>

namespace kanadex {

struct DavAnswer {
    int status = 0;
    QByteArray body;
    QByteArray etag;  // the ETag header, empty when none
};

// The HTTP side of a CardDAV client: one server origin (scheme, host, port), Basic credentials
// sent to it alone, redirects followed only within it, certificates checked against the ones
// the user accepted. Each request blocks in a local event loop.
class DavTransport {
public:
    // The largest answer taken; a multiget asks for a bounded number of cards at a time, so a
    // bigger answer is a fault, not an address book.
    static constexpr qint64 kAnswerLimit = 64LL * 1024 * 1024;

    // Throws CardDavError BadAddress, or PlainHttp before anything is sent.
    explicit DavTransport(ServerAccess access);

    // The address the user gave, on this origin.
    const QUrl& start() const { return start_; }
    // An href or URL from the server or the caller, on this origin; another origin throws
    // CardDavError Redirected naming its host.
    QUrl Resolve(const std::string& href) const;
    std::string host() const { return start_.host().toStdString(); }

    // The error for an answer whose status the request cannot use.
    CardDavError Unexpected(int status) const;

    // Sends a request and returns the answer of whatever status; throws CardDavError for
    // faults of the connection, 401, 5xx and redirects off the origin.
    DavAnswer Send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                   const std::vector<std::pair<QByteArray, QByteArray>>& headers = {});

private:
    DavAnswer SendOnce(const QByteArray& method, const QUrl& url, const QByteArray& body,
                       const std::vector<std::pair<QByteArray, QByteArray>>& headers,
                       QUrl* location);

    ServerAccess access_;
    QUrl start_;
    QByteArray authorization_;
    QNetworkAccessManager network_;
};

}  // namespace kanadex
