#pragma once

#include <stdexcept>
#include <string>

namespace kanadex {

// A CardDAV exchange that did not give what was asked. what() is the message for the user; it
// names the server's host but never the password, an Authorization header or a sync token.
class CardDavError : public std::runtime_error {
public:
    enum class Kind {
        BadAddress,    // the address typed cannot be read as an http(s) address
        PlainHttp,     // plain HTTP to a host that is not this machine, not confirmed
        Unreachable,   // no connection (refused, no such host, no route, TLS not spoken)
        Timeout,       // no byte came or went for the client's timeout
        Untrusted,     // a certificate that does not verify and that the user has not accepted
        Redirected,    // sent to another scheme, host or port
        Unauthorized,  // 401: wrong user name or password
        Forbidden,     // 403
        NotFound,      // 404
        Rejected,      // any other 4xx: the server would not take the request
        ServerFault,   // 5xx
        Malformed,     // an answer that is not the XML it must be
        TooLarge,      // an answer over the limit
        Dropped,       // the connection closed before the answer was whole
    };

    CardDavError(Kind kind, std::string host, std::string detail = {});

    Kind kind() const { return kind_; }
    // The server the message names; for Redirected the other host it was sent to.
    const std::string& host() const { return host_; }
    // For Untrusted: the SHA-256 of the server's certificate, lower-case hex without colons.
    std::string fingerprint() const { return kind_ == Kind::Untrusted ? detail_ : std::string(); }

private:
    Kind kind_;
    std::string host_;
    std::string detail_;
};

}  // namespace kanadex
