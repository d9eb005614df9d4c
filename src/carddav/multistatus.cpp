/*
 * Reads WebDAV XML answers in one forward pass, with no document tree. ReadMultistatus checks the
 * root and hands each response to ReadResponse, which passes property groups on to ReadPropstat
 * and ReadProp. These share one reader, so each must take its element through to the end tag, by
 * reading its text or skipping it; otherwise the caller's loop would take a nested element for its
 * own. A parse error stops the loops and is judged once at the end.
 */
#include "carddav/multistatus.h"

#include <QXmlStreamReader>

namespace kanadex {
namespace {

const QString kDav = QStringLiteral("DAV:");
const QString kCardDav = QStringLiteral("urn:ietf:params:xml:ns:carddav");

// Matches the namespace URI and the local name, so the prefix a server picks does not matter.
bool Is(const QXmlStreamReader& xml, const QString& ns, const char* name) {
    return xml.namespaceUri() == ns && xml.name() == QLatin1String(name);
}

// "HTTP/1.1 404 Not Found" -> 404; 0 when the line is not a status line.
int StatusCode(const QString& line) {
    const QStringList parts = line.trimmed().split(u' ', Qt::SkipEmptyParts);
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

std::string Text(QXmlStreamReader& xml) {
    // IncludeChildElements takes in the text of nested elements, which readElementText would
    // otherwise treat as an error.
    return xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toStdString();
}

// The first DAV:href inside the current element.
std::optional<std::string> InnerHref(QXmlStreamReader& xml) {
    std::optional<std::string> href;
    // Goes on to the end tag even after the first href is found, as the caller's loop needs.
    while (xml.readNextStartElement()) {
        if (!href && Is(xml, kDav, "href")) {
            href = Text(xml);
        } else {
            xml.skipCurrentElement();
        }
    }
    return href;
}

void ReadResourceType(QXmlStreamReader& xml, DavResource& into) {
    while (xml.readNextStartElement()) {
        if (Is(xml, kDav, "collection")) into.isCollection = true;
        if (Is(xml, kCardDav, "addressbook")) into.isAddressBook = true;
        xml.skipCurrentElement();
    }
}

void ReadProp(QXmlStreamReader& xml, DavResource& into) {
    while (xml.readNextStartElement()) {
        if (Is(xml, kDav, "getetag")) {
            into.etag = Text(xml);
        } else if (Is(xml, kDav, "sync-token")) {
            into.syncToken = Text(xml);
        } else if (Is(xml, kDav, "displayname")) {
            into.displayName = Text(xml);
        } else if (Is(xml, kDav, "resourcetype")) {
            ReadResourceType(xml, into);
        } else if (Is(xml, kDav, "current-user-principal")) {
            into.principal = InnerHref(xml);
        } else if (Is(xml, kCardDav, "addressbook-home-set")) {
            into.addressBookHome = InnerHref(xml);
        } else if (Is(xml, kCardDav, "address-data")) {
            // The card as it is: no trimming, its line ends are its own.
            into.addressData = xml.readElementText().toStdString();
        } else {
            xml.skipCurrentElement();
        }
    }
}

// Properties count only under a 2xx status: a 404 propstat lists what the resource lacks.
void ReadPropstat(QXmlStreamReader& xml, DavResource& into) {
    // Gathered apart because the status may follow the properties; without a readable status it
    // stays 0 and the group is dropped.
    DavResource found;
    int status = 0;
    while (xml.readNextStartElement()) {
        if (Is(xml, kDav, "prop")) {
            ReadProp(xml, found);
        } else if (Is(xml, kDav, "status")) {
            status = StatusCode(xml.readElementText());
        } else {
            xml.skipCurrentElement();
        }
    }
    if (status < 200 || status > 299) return;
    // Moves only what this group has, so a property found in an earlier 2xx group is not wiped by
    // one that lacks it.
    auto take = [](auto& to, auto& from) {
        if (from) to = std::move(from);
    };
    take(into.etag, found.etag);
    take(into.syncToken, found.syncToken);
    take(into.displayName, found.displayName);
    take(into.addressData, found.addressData);
    take(into.principal, found.principal);
    take(into.addressBookHome, found.addressBookHome);
    into.isCollection = into.isCollection || found.isCollection;
    into.isAddressBook = into.isAddressBook || found.isAddressBook;
}

// A response names one resource with its properties, or several with one status.
void ReadResponse(QXmlStreamReader& xml, std::vector<DavResource>& into) {
    std::vector<std::string> hrefs;
    DavResource resource;
    while (xml.readNextStartElement()) {
        if (Is(xml, kDav, "href")) {
            hrefs.push_back(Text(xml));
        } else if (Is(xml, kDav, "status")) {
            resource.status = StatusCode(xml.readElementText());
        } else if (Is(xml, kDav, "propstat")) {
            ReadPropstat(xml, resource);
        } else {
            xml.skipCurrentElement();
        }
    }
    // Two hrefs under one 404 status give two resources with status 404; a response without an
    // href gives none.
    for (auto& href : hrefs) {
        into.push_back(resource);
        into.back().href = std::move(href);
    }
}

}  // namespace

std::optional<Multistatus> ReadMultistatus(const QByteArray& body) {
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || !Is(xml, kDav, "multistatus")) return std::nullopt;
    Multistatus answer;
    while (xml.readNextStartElement()) {
        if (Is(xml, kDav, "response")) {
            ReadResponse(xml, answer.resources);
        } else if (Is(xml, kDav, "sync-token")) {
            answer.syncToken = Text(xml);
        } else {
            xml.skipCurrentElement();
        }
    }
    // Whatever follows the root must still be well formed.
    while (!xml.atEnd()) xml.readNext();
    // A body cut off halfway ends here as nullopt, not as a shortened list that looks whole.
    if (xml.hasError()) return std::nullopt;
    return answer;
}

// Looks only at direct children of the error element and stops at the first match, so XML after it
// goes unchecked. An empty body or one that is not XML gives false.
bool NamesDavCondition(const QByteArray& body, const char* name) {
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || !Is(xml, kDav, "error")) return false;
    while (xml.readNextStartElement()) {
        if (Is(xml, kDav, name)) return true;
        xml.skipCurrentElement();
    }
    return false;
}

}  // namespace kanadex
