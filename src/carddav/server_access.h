#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace kanadex {

// Where a CardDAV server is and what the user allowed for it.
struct ServerAccess {
    std::string url;  // the address the user typed (https:// when it has no scheme), or a book's
    std::string user, password;  // the password is never logged, shown or put in a message
    // SHA-256 (hex, colons and case as they come) of certificates the user accepted.
    std::vector<std::string> trustedFingerprints;
    bool plainHttpConfirmed = false;           // plain HTTP to a host that is not this machine
    std::chrono::milliseconds timeout{30000};  // no byte in or out for this long ends a request
};

}  // namespace kanadex
