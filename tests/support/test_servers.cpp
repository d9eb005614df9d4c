/*
 * Runs real server programs as children and sends them single HTTP requests. Radicale and
 * MisbehavingServer each pair a TempDir for their files with a ServerProcess, whose pid_ and
 * output_ record what is left to clean up. Radicale is told its port and polled until it accepts
 * connections; MisbehavingServer reports its port on its first output line. In both, dir_ is
 * declared before process_, so the server is stopped before its folder is removed.
 */
#include "support/test_servers.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

extern char** environ;

namespace kanadex::test {
namespace {

// Binding to port 0 makes the kernel choose a free port, which getsockname reads back. The socket
// is closed before returning, so the port is not reserved for the caller.
int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

// A completed connect shows that something listens on the port; nothing is sent.
bool Accepts(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool accepted = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return accepted;
}

// The command goes through the shell, so && and 2>&1 work in it. The exit status is dropped, and
// the text is empty when popen fails.
std::string Output(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[256];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    if (pipe != nullptr) pclose(pipe);
    return text;
}

}  // namespace

ServerProcess::~ServerProcess() { Stop(); }

// Overwrites pid_ and output_, so a server started earlier must be stopped first.
void ServerProcess::Start(const std::vector<std::string>& argv, const std::string& logFile,
                          bool stdoutPipe) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = {-1, -1};
    if (stdoutPipe) {
        ASSERT_EQ(pipe(pipeEnds), 0);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
    }
    // Errors go to the log in both modes. O_APPEND keeps the two descriptors from overwriting each
    // other and keeps the output of earlier attempts.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the spawn; the closing null ends the list.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // posix_spawn does not search PATH, so argv[0] has to be a path to the program.
    const int failed = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (stdoutPipe) {
        // With the parent's copy of the write end closed, ReadLine meets the end of the stream
        // when the server exits instead of blocking.
        close(pipeEnds[1]);
        output_ = pipeEnds[0];
    }
    ASSERT_EQ(failed, 0) << "cannot start " << argv[0];
}

// Reads byte by byte so that nothing past the newline is taken. At the end of the stream, or
// without a pipe, it returns what it has, possibly nothing.
std::string ServerProcess::ReadLine() {
    std::string line;
    char c;
    while (read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// waitpid with WNOHANG gives 0 only while the child has not ended; a child that has ended is
// reaped by this very call.
bool ServerProcess::Running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

void ServerProcess::Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

void ServerProcess::Stop() {
    if (pid_ > 0) {
        // SIGKILL also ends a process that Pause() has stopped. Resetting both members afterwards
        // makes a second Stop() do nothing, as when the destructor follows Kill().
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
}

Radicale::Radicale(bool selfSigned) : selfSigned_(selfSigned) {
    const std::string cert = dir_.File("cert.pem"), key = dir_.File("key.pem");
    if (selfSigned) {
        const std::string made = Output(
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
            "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -days 2 -keyout " +
            key + " -out " + cert + " 2>&1 && openssl x509 -noout -fingerprint -sha256 -in " +
            cert);
        // The fingerprint follows the last equals sign, whatever key generation printed before.
        // SHA-256 has 32 bytes: 64 hex digits and 31 colons make 95 characters.
        const auto equals = made.rfind('=');
        EXPECT_NE(equals, std::string::npos) << made;
        fingerprint_ = made.substr(equals + 1, 95);
    }
    WriteBytes(dir_.File("users"), std::string(kUser) + ":" + kPassword + "\n");
    // A port found free can be taken by another test before Radicale binds it: try again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = FreePort();
        // Written anew for each attempt, since the port changes.
        WriteBytes(dir_.File("config"),
                   "[server]\nhosts = 127.0.0.1:" + std::to_string(port_) +
                       "\nssl = " + (selfSigned ? "True" : "False") + "\ncertificate = " + cert +
                       "\nkey = " + key +
                       "\n[auth]\ntype = htpasswd\nhtpasswd_encryption = plain\n"
                       "htpasswd_filename = " +
                       dir_.File("users") +
                       "\ndelay = 0\n[rights]\ntype = owner_only\n[storage]\n"
                       "filesystem_folder = " +
                       dir_.File("storage") + "\n[logging]\nlevel = warning\n");
        process_.Start({"/usr/bin/radicale", "--config", dir_.File("config")},
                       dir_.File("radicale.log"));
        // Up to 300 waits of 50 ms give each attempt about 15 seconds; a server that exits early,
        // for instance because its port was taken, ends the wait at once.
        for (int wait = 0; wait < 300 && process_.Running(); ++wait) {
            if (Accepts(port_)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        process_.Stop();
    }
    ADD_FAILURE() << "Radicale did not start: " << ReadBytes(dir_.File("radicale.log"));
}

std::string Radicale::url() const {
    return std::string(selfSigned_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
           "/";
}

void Radicale::MakeCollection(const std::string& path, bool addressBook,
                              const std::string& displayName) {
    // displayName goes into the XML as it is, so markup characters in it must already be escaped.
    const std::string body =
        std::string(
            R"(<?xml version="1.0"?><mkcol xmlns="DAV:" )"
            R"(xmlns:C="urn:ietf:params:xml:ns:carddav" xmlns:K="urn:ietf:params:xml:ns:caldav">)"
            "<set><prop><resourcetype><collection/>") +
        (addressBook ? "<C:addressbook/>" : "<K:calendar/>") + "</resourcetype>" +
        (displayName.empty() ? "" : "<displayname>" + displayName + "</displayname>") +
        "</prop></set></mkcol>";
    // url() ends in a slash, so the path's leading one is dropped: "/alice/book/" is appended as
    // "alice/book/".
    const RawAnswer made = RawRequest("MKCOL", url() + path.substr(1), body, kUser, kPassword);
    ASSERT_EQ(made.status, 201) << path << made.body;
}

void Radicale::Pause() { process_.Signal(SIGSTOP); }
void Radicale::Resume() { process_.Signal(SIGCONT); }
void Radicale::Kill() { process_.Stop(); }

MisbehavingServer::MisbehavingServer(const std::string& host, const std::string& mode,
                                     const std::string& argument)
    : host_(host) {
    process_.Start({"/usr/bin/python3", KANADEX_MISBEHAVING_SERVER, host, mode, argument},
                   dir_.File("server.log"), true);
    // Blocks until the script prints its port. If it dies first the line is empty, atoi gives 0
    // and the check below fails with the log.
    port_ = std::atoi(process_.ReadLine().c_str());
    EXPECT_GT(port_, 0) << ReadBytes(dir_.File("server.log"));
}

std::string MisbehavingServer::url() const {
    return "http://" + host_ + ":" + std::to_string(port_) + "/";
}

RawAnswer RawRequest(const std::string& method, const std::string& url, const std::string& body,
                     const std::string& user, const std::string& password) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    if (!user.empty()) {
        request.setRawHeader(
            "Authorization",
            "Basic " + QByteArray::fromStdString(user + ":" + password).toBase64());
    }
    // rfind from position 0 matches only at the very start, so a vCard is recognised by its first
    // line and other bodies, empty ones included, are sent as XML.
    request.setRawHeader("Content-Type", body.rfind("BEGIN:VCARD", 0) == 0
                                             ? "text/vcard; charset=utf-8"
                                             : "application/xml; charset=utf-8");
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(
        request, QByteArray::fromStdString(method), QByteArray::fromStdString(body)));
    // A local event loop makes the asynchronous request look synchronous. It is skipped for a
    // reply that has already finished, whose signal might not come again to end the loop.
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    // Without an HTTP answer, as when the connection is refused, the attribute is unset and the
    // status is 0.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->readAll().toStdString()};
}

}  // namespace kanadex::test
