/*
 * Turns a stored link into what a CardDavClient needs, lists the server's address books and picks
 * one of them, then saves the chosen link in the data file's sync state. ServerKey is the common
 * key: AccessFor looks up the accepted certificate by it, so a certificate counts for one host and
 * port only.
 */
#include "sync/address_book_link.h"

#include <QUrl>

#include <stdexcept>
#include <utility>

namespace kanadex {

std::string ServerKey(const std::string& url) {
    QUrl parsed = QUrl::fromUserInput(QString::fromStdString(url));
    // QUrl::fromUserInput gives an address without a scheme http, so https is set here before the
    // port is chosen: "example.org" becomes "example.org:443".
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        parsed.setScheme(QStringLiteral("https"));
    }
    const int port = parsed.port(parsed.scheme() == QLatin1String("http") ? 80 : 443);
    return parsed.host().toStdString() + ":" + std::to_string(port);
}

ServerAccess AccessFor(const std::string& url, const SyncLink& link, std::string password) {
    ServerAccess access;
    access.url = url;
    access.user = link.user;
    access.password = std::move(password);
    if (const auto accepted = link.acceptedCertificates.find(ServerKey(url));
        accepted != link.acceptedCertificates.end()) {
        access.trustedFingerprints.push_back(accepted->second);
    }
    access.plainHttpConfirmed = link.plainHttpConfirmed;
    return access;
}

std::vector<AddressBook> FindAddressBooks(const SyncLink& link, const std::string& password) {
    CardDavClient client(AccessFor(link.server, link, password));
    return client.FindAddressBooks();
}

AddressBook ChooseAddressBook(const std::vector<AddressBook>& books, const std::string& name) {
    if (books.empty()) {
        throw std::runtime_error("このサーバーには、このユーザーのアドレス帳がありません。");
    }
    // With several books and no name the loop matches nothing and only gathers the names for the
    // message.
    if (name.empty() && books.size() == 1) {
        return books.front();
    }
    std::string names;
    for (const AddressBook& book : books) {
        // SectionSkipEmpty passes over a trailing slash: "/dav/friends/" gives "friends".
        const std::string last = QUrl(QString::fromStdString(book.url))
                                     .path()
                                     .section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty)
                                     .toStdString();
        if (!name.empty() && (book.name == name || last == name)) {
            return book;
        }
        names += (names.empty() ? "" : "、") + book.name;
    }
    throw std::runtime_error((name.empty() ? "アドレス帳が複数あります。どれと同期するか選んでください: "
                                           : "アドレス帳「" + name + "」はありません。あるアドレス帳: ") +
                             names);
}

void SaveLink(const std::string& dataFile, SyncLink link) {
    SyncState state = SyncState::Load(dataFile);
    state.LinkTo(std::move(link));
    state.Save();
}

}  // namespace kanadex
