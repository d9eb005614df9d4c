#pragma once

#include "carddav/carddav_client.h"
#include "contacts_core/sync_state.h"

#include <string>
#include <vector>

namespace kanadex {

// How the client reaches url for link: its user, the password given, the certificate the user
// accepted for url's host and port, and plain HTTP where the user confirmed it.
ServerAccess AccessFor(const std::string& url, const SyncLink& link, std::string password);

// "host:port" of url (https when it has no scheme), as SyncLink::acceptedCertificates is keyed.
std::string ServerKey(const std::string& url);

// The address books the server of link.server offers link.user.
std::vector<AddressBook> FindAddressBooks(const SyncLink& link, const std::string& password);

// The book named name (its display name, or the last part of its address), or the only one
// there is when name is empty. Throws std::runtime_error naming the books there are.
AddressBook ChooseAddressBook(const std::vector<AddressBook>& books, const std::string& name);

// Links dataFile with the book of link; a link to another book forgets the last sync.
void SaveLink(const std::string& dataFile, SyncLink link);

}  // namespace kanadex
