#pragma once

#include "support/temp_dir.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace kanadex::test {

// A server program run as a child, stopped and reaped when this goes.
class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess();

    // Starts argv with its output going to logFile; stdoutPipe: its standard output is kept to
    // be read with ReadLine instead.
    void Start(const std::vector<std::string>& argv, const std::string& logFile,
               bool stdoutPipe = false);
    std::string ReadLine();
    bool Running();
    void Signal(int signal);
    void Stop();

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

// Radicale on 127.0.0.1 with a free port, its own storage and one user with a password;
// selfSigned: behind a certificate made for it now.
class Radicale {
public:
    static constexpr const char* kUser = "alice";
    // A colon and a character outside ASCII, which Basic credentials must carry as they are.
    static constexpr const char* kPassword = "s3cr:et-パス";

    explicit Radicale(bool selfSigned = false);

    std::string url() const;  // the bare server address
    int port() const { return port_; }
    // The certificate's SHA-256 as openssl writes it (AB:CD:...), for selfSigned.
    const std::string& fingerprint() const { return fingerprint_; }
    // Makes the collection at path ("/alice/book/"), under the user's own, which the server
    // makes when the user first signs in; addressBook: a CardDAV address book,
    // else a calendar.
    // Plain servers only.
    void MakeCollection(const std::string& path, bool addressBook,
                        const std::string& displayName = "");
    void Pause();   // SIGSTOP: connections are taken but never answered
    void Resume();  // SIGCONT
    void Kill();

private:
    TempDir dir_;
    ServerProcess process_;
    bool selfSigned_;
    int port_ = 0;
    std::string fingerprint_;
};

// tests/carddav/misbehaving_server.py on host in one of its modes.
class MisbehavingServer {
public:
    MisbehavingServer(const std::string& host, const std::string& mode,
                      const std::string& argument = "");
    std::string url() const;

private:
    TempDir dir_;
    ServerProcess process_;
    std::string host_;
    int port_ = 0;
};

struct RawAnswer {
    int status = 0;
    std::string body;
};
// One request as any HTTP client would send it, with Basic credentials when user is not empty.
RawAnswer RawRequest(const std::string& method, const std::string& url,
                     const std::string& body = "", const std::string& user = "",
                     const std::string& password = "");

}  // namespace kanadex::test
