/*
 * Sends WebDAV requests to one server origin and turns connection faults into CardDavError. The
 * constructor settles the address, the accepted fingerprints and the Authorization header, and
 * later requests only read them. Send drives SendOnce, which makes a single exchange and reports a
 * redirect through its location argument; Send follows it if the origin stays the same. SendOnce
 * waits in a local event loop while signal handlers collect the body and may abort the reply, then
 * sorts the outcome: the client's own stop first, next Qt's error, last a body shorter than
 * declared.
 */
#include "carddav/dav_transport.h"

#include "carddav/carddav_error.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <memory>

namespace kanadex {
namespace {

using Kind = CardDavError::Kind;

// Makes no name lookup: only the word localhost or a loopback IP address counts, not another name
// that leads to this machine.
bool IsLoopback(const QString& host) {
    QHostAddress address;
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           (address.setAddress(host) && address.isLoopback());
}

bool SameOrigin(const QUrl& a, const QUrl& b) {
    // A missing port counts as the scheme's default, so an https address with no port matches the
    // same host with port 443.
    const int port = a.scheme() == QLatin1String("https") ? 443 : 80;
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(port) == b.port(port);
}

// An address without a scheme is https; what the user typed before the host is dropped, so a
// password written into the address is never sent or shown.
QUrl ParseAddress(const std::string& typed) {
    QString text = QString::fromStdString(typed).trimmed();
    if (!text.contains(QLatin1String("://"))) text.prepend(QLatin1String("https://"));
    QUrl url(text, QUrl::StrictMode);
    url.setScheme(url.scheme().toLower());
    url.setUserInfo({});
    url.setFragment({});
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        throw CardDavError(Kind::BadAddress, url.isValid() ? url.toString().toStdString() : "");
    }
    if (url.path().isEmpty()) url.setPath(QStringLiteral("/"));
    return url;
}

// Gives accepted fingerprints the form SendOnce computes, lower-case hex alone: "AB:1F" becomes
// "ab1f".
std::string HexDigits(const std::string& text) {
    std::string hex;
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return hex;
}

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Why the client itself ended a request.
enum class Stop { None, Timeout, TooLarge, Untrusted };

}  // namespace

DavTransport::DavTransport(ServerAccess access)
    : access_(std::move(access)), start_(ParseAddress(access_.url)) {
    if (start_.scheme() == QLatin1String("http") && !IsLoopback(start_.host()) &&
        !access_.plainHttpConfirmed) {
        throw CardDavError(Kind::PlainHttp, host());
    }
    for (auto& fingerprint : access_.trustedFingerprints) fingerprint = HexDigits(fingerprint);
    // Sent with every request rather than after a challenge: every request goes to this one
    // origin, and a server that closes each connection would otherwise be asked twice.
    if (!access_.user.empty()) {
        authorization_ =
            "Basic " + QByteArray::fromStdString(access_.user + ":" + access_.password).toBase64();
    }
}

QUrl DavTransport::Resolve(const std::string& href) const {
    const QUrl url = start_.resolved(QUrl(QString::fromStdString(href)));
    if (!SameOrigin(url, start_)) throw CardDavError(Kind::Redirected, url.host().toStdString());
    return url;
}

// Builds the error without throwing it. 410 counts as 404; a status outside the cases, even a
// redirect's 302, becomes Rejected below 500 and ServerFault from 500 up, with the number as
// detail.
CardDavError DavTransport::Unexpected(int status) const {
    switch (status) {
        case 401:
            return CardDavError(Kind::Unauthorized, host());
        case 403:
            return CardDavError(Kind::Forbidden, host());
        case 404:
        case 410:
            return CardDavError(Kind::NotFound, host());
    }
    return CardDavError(status >= 500 ? Kind::ServerFault : Kind::Rejected, host(),
                        std::to_string(status));
}

DavAnswer DavTransport::Send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                             const std::vector<std::pair<QByteArray, QByteArray>>& headers) {
    constexpr int kMostRedirects = 5;
    QUrl target = url;
    // Hops 0 to 5 allow six requests, so a sixth redirect in a row ends as Rejected with its 3xx
    // status. Method, body and headers stay the same on each hop. Only redirect targets are
    // checked here, so url must already be on this origin.
    for (int hops = 0;; ++hops) {
        QUrl location;
        DavAnswer answer = SendOnce(method, target, body, headers, &location);
        // Also empty for a redirect without a Location header, whose 3xx answer then goes to the
        // caller.
        if (location.isEmpty()) {
            if (answer.status == 401 || answer.status >= 500) throw Unexpected(answer.status);
            return answer;
        }
        if (hops == kMostRedirects) throw Unexpected(answer.status);
        // Location may be relative and is resolved against the address just asked, not start_. The
        // origin check must come before the next SendOnce, which adds the credentials to whatever
        // address it gets.
        target = target.resolved(location);
        if (!SameOrigin(target, start_)) {
            throw CardDavError(Kind::Redirected, target.host().toStdString());
        }
    }
}

DavAnswer DavTransport::SendOnce(const QByteArray& method, const QUrl& url, const QByteArray& body,
                                 const std::vector<std::pair<QByteArray, QByteArray>>& headers,
                                 QUrl* location) {
    QNetworkRequest request(url);
    // Qt must leave redirects alone, or it could follow one before Send has compared origins.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    if (!authorization_.isEmpty()) request.setRawHeader("Authorization", authorization_);
    // The reply is declared before idle and loop, so it outlives them; its connections use those
    // two as context and are gone by the time it is destroyed.
    std::unique_ptr<QNetworkReply> reply(network_.sendCustomRequest(request, method, body));

    DavAnswer answer;
    Stop stop = Stop::None;
    std::string fingerprint;
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(access_.timeout);
    // Keeps the first reason, since abort() can itself set off further signals, among them
    // finished, which ends the loop.
    auto end = [&](Stop why) {
        if (stop == Stop::None) stop = why;
        reply->abort();
    };
    QObject::connect(&idle, &QTimer::timeout, [&] { end(Stop::Timeout); });
    // Each sign of progress restarts the timer, so the timeout measures silence and not total
    // time: at the default 30 seconds, a long download with data every 10 seconds goes on.
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &idle, [&] { idle.start(); });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &idle, [&] {
        idle.start();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kAnswerLimit) end(Stop::TooLarge);
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &idle, [&] {
        idle.start();
        answer.body += reply->readAll();
        if (answer.body.size() > kAnswerLimit) end(Stop::TooLarge);
    });
    QObject::connect(
        reply.get(), &QNetworkReply::sslErrors, &idle, [&](const QList<QSslError>& errors) {
            QSslCertificate certificate = reply->sslConfiguration().peerCertificate();
            if (certificate.isNull() && !errors.isEmpty()) {
                certificate = errors.first().certificate();
            }
            fingerprint = certificate.digest(QCryptographicHash::Sha256).toHex().toStdString();
            const auto& trusted = access_.trustedFingerprints;
            if (!certificate.isNull() &&
                std::find(trusted.begin(), trusted.end(), fingerprint) != trusted.end()) {
                // Must be called inside this handler, before the handshake goes on; it waives just
                // the errors reported here.
                reply->ignoreSslErrors(errors);
            } else {
                end(Stop::Untrusted);
            }
        });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start();
    // A reply already finished has emitted its signal, and a quit() before exec() would not end
    // the loop.
    if (!reply->isFinished()) loop.exec();
    if (reply->isOpen()) answer.body += reply->readAll();  // an aborted reply is closed

    // Looked at before error(), because abort() leaves OperationCanceledError there, which would
    // pass for a connection fault.
    switch (stop) {
        case Stop::Timeout:
            throw CardDavError(Kind::Timeout, host());
        case Stop::TooLarge:
            throw CardDavError(Kind::TooLarge, host(), "64 MiB");
        case Stop::Untrusted:
            throw CardDavError(Kind::Untrusted, host(), fingerprint);
        case Stop::None:
            break;
    }
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // Errors below 200 are the connection's; above, Qt's names for the HTTP status.
    const bool connectionFailed = error != QNetworkReply::NoError && error < 200;
    // A 404 comes with error 203 and passes as an answer. A refused connection has error 1 and
    // status 0 and ends as Unreachable, while a connection that breaks after a status of 200 ends
    // as Dropped.
    if (answer.status == 0 || connectionFailed) {
        if (error == QNetworkReply::ProtocolFailure) throw CardDavError(Kind::Malformed, host());
        const bool answered = answer.status != 0 || !answer.body.isEmpty();
        if (answered || error == QNetworkReply::RemoteHostClosedError) {
            throw CardDavError(Kind::Dropped, host());
        }
        throw CardDavError(Kind::Unreachable, host());
    }
    // Qt may end a reply without an error when the server closes the connection before the
    // length it declared; an answer decompressed on the way has another length.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && reply->rawHeader("Content-Encoding").isEmpty() &&
        answer.body.size() < length.toLongLong()) {
        throw CardDavError(Kind::Dropped, host());
    }
    answer.etag = reply->rawHeader("ETag");
    if (IsRedirect(answer.status)) {
        *location = QUrl(QString::fromUtf8(reply->rawHeader("Location")));
    }
    return answer;
}

}  // namespace kanadex
