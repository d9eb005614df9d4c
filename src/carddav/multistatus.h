#pragma once

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace kanadex {

// One resource of a WebDAV multistatus answer, with the properties the server gave it (those
// under a 2xx propstat status; the others it does not have).
struct DavResource {
    std::string href;  // as the server wrote it
    int status = 0;    // the resource's own status line, 0 when it has properties instead
    std::optional<std::string> etag, syncToken, displayName, addressData;
    std::optional<std::string> principal, addressBookHome;  // hrefs
    bool isCollection = false, isAddressBook = false;
};

struct Multistatus {
    std::vector<DavResource> resources;
    std::string syncToken;  // a sync-collection answer's new token; empty when none
};

// A DAV: multistatus document, namespaces honoured; nullopt when it is not one.
std::optional<Multistatus> ReadMultistatus(const QByteArray& body);

// Whether a DAV: error body (an answer's precondition) names the element DAV:<name>.
bool NamesDavCondition(const QByteArray& body, const char* name);

}  // namespace kanadex
