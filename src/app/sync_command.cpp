/*
 * Carries out linking a data file to an address book and syncing it, from the command line.
 * RunSyncCommand first decides whether the arguments concern it, then Parse turns them into a map
 * from option to value and refuses bad combinations, so that Link and Sync can rely on what the
 * map holds. Sync works only on a file that an earlier Link has stored a link for. Both take the
 * password from the keyring or from input and drop a kept one that the server refuses. Failures
 * travel as exceptions up to RunSyncCommand, which turns them into a message and an exit code.
 */
#include "app/sync_command.h"

#include "app/contacts_command.h"
#include "app/torn_file.h"
#include "carddav/carddav_error.h"
#include "readings/name_readings.h"
#include "records/data_file.h"
#include "settings/rw_ini.h"
#include "sync/address_book_link.h"
#include "sync/password_store.h"
#include "sync/sync_run.h"

#include <QCoreApplication>

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <map>

namespace kanadex {
namespace {

// Each option and whether it takes a value.
const std::map<std::string, bool> kOptions = {
    {"--sync", false},         {"--link-carddav", true},       {"--user", true},
    {"--address-book", true},  {"--data-file", true},          {"--accept-certificate", true},
    {"--allow-plain-http", false}, {"--allow-mass-delete", false}};

// Every option once; the sync options only with --sync, the link options only with
// --link-carddav.
std::optional<std::map<std::string, std::string>> Parse(const std::vector<std::string>& arguments,
                                                        std::ostream& err) {
    // Maps each option given to its value; an option without a value maps to an empty string, so
    // its presence is tested with contains.
    std::map<std::string, std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto option = kOptions.find(arguments[i]);
        const bool valued = option != kOptions.end() && option->second;
        // A value may not begin with two hyphens: in "--data-file --sync" the file name is
        // missing, and --sync must not be swallowed as one. The test for the end of the list comes
        // first, so arguments[i + 1] is read only where it exists.
        if (option == kOptions.end() || given.contains(arguments[i]) ||
            (valued && (i + 1 == arguments.size() || arguments[i + 1].starts_with("--")))) {
            err << "引数が正しくありません: " << arguments[i] << "\n";
            return std::nullopt;
        }
        // The name is bound before i moves on. In an assignment the right side is evaluated first,
        // so given[arguments[i]] = arguments[++i] would file the value under itself.
        const std::string& name = arguments[i];
        given[name] = valued ? arguments[++i] : "";
    }
    const bool sync = given.contains("--sync");
    const bool link = given.contains("--link-carddav");
    const bool linkOnly = given.contains("--user") || given.contains("--address-book") ||
                          given.contains("--accept-certificate") ||
                          given.contains("--allow-plain-http");
    // sync == link holds when both or neither are given. Demanding --user here is what lets Link
    // read it with at().
    if (sync == link || (sync && linkOnly) || (link && given.contains("--allow-mass-delete")) ||
        (link && !given.contains("--user"))) {
        err << "--sync か、--user を付けた --link-carddav のどちらか一つを指定してください。\n";
        return std::nullopt;
    }
    return given;
}

// A line of standard input, or from the terminal without echo.
std::string ReadPassword(std::istream& in, std::ostream& err) {
    std::string password;
    // The test looks at the process's own standard input, so the stream passed in has to be the
    // one that reads it. Piped input gets no prompt.
    if (::isatty(STDIN_FILENO) == 0) {
        std::getline(in, password);
        return password;
    }
    err << "パスワード: " << std::flush;
    termios before{};
    ::tcgetattr(STDIN_FILENO, &before);
    termios silent = before;
    // Only the echo bit is cleared; the saved settings go back once the line is read, or the
    // user's shell would stay silent afterwards.
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    std::getline(in, password);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
    // The Enter key was not echoed either, so the line is ended here.
    err << "\n";
    return password;
}

std::string DataFileOf(const std::map<std::string, std::string>& given) {
    if (const auto file = given.find("--data-file"); file != given.end()) {
        return file->second;
    }
    // The settings must be read before the data set in use is looked up, since they determine it.
    ReadIni();
    return DataFileNativePath(DataFiles[DataSetInUse()]);
}

std::string PasswordFor(const SyncLink& link, std::istream& in, std::ostream& err) {
    // Server and user together form the key, the same pair that Keep and Forget are given. Input
    // is touched only when the keyring has no entry for it.
    if (std::optional<std::string> kept = PasswordStore::Find(link.server, link.user)) {
        return *kept;
    }
    return ReadPassword(in, err);
}

// A password the server refuses is forgotten, so that the next run asks for it again rather
// than failing with the same one for ever.
template <typename Work>
auto ForgettingARefusedPassword(const SyncLink& link, Work work) {
    try {
        return work();
    } catch (const CardDavError& error) {
        // Only a refusal of the password removes it; after any other fault, such as an untrusted
        // certificate, it stays for the next run. The error is passed on either way, so the
        // command still fails.
        if (error.kind() == CardDavError::Kind::Unauthorized) {
            PasswordStore::Forget(link.server, link.user);
        }
        throw;
    }
}

int Link(const std::map<std::string, std::string>& given, std::istream& in, std::ostream& out,
         std::ostream& err) {
    const std::string file = DataFileOf(given);
    // The interval and the certificates accepted before stay.
    SyncLink link = SyncState::Load(file).Link().value_or(SyncLink());
    link.server = given.at("--link-carddav");
    link.user = given.at("--user");
    if (const auto fingerprint = given.find("--accept-certificate"); fingerprint != given.end()) {
        // Filed per server, so accepting a certificate replaces the fingerprint for this server
        // and leaves those of others alone.
        link.acceptedCertificates[ServerKey(link.server)] = fingerprint->second;
    }
    // Set afresh by each linking: linking again without --allow-plain-http takes an earlier
    // permission back.
    link.plainHttpConfirmed = given.contains("--allow-plain-http");
    const std::string password = PasswordFor(link, in, err);
    const auto named = given.find("--address-book");
    const AddressBook book = ChooseAddressBook(
        ForgettingARefusedPassword(link, [&] { return FindAddressBooks(link, password); }),
        named == given.end() ? "" : named->second);
    // The link is changed on disk only now, after the server has answered and a book is chosen. An
    // error before this point leaves the earlier link as it was.
    link.addressBookUrl = book.url;
    link.addressBookName = book.name;
    SaveLink(file, link);
    // Kept only after the server has accepted it. A keyring that cannot keep it does not fail the
    // linking; only the message differs.
    const bool kept = PasswordStore::Keep(link.server, link.user, password);
    out << "同期: " << file << " をアドレス帳「" << book.name << "」(" << book.url
        << ") に結び付けました。"
        << (kept ? "パスワードはキーリングに保存しました。\n"
                 : "キーリングがないため、パスワードは保存していません。同期のたびに尋ねます。\n");
    return 0;
}

int Sync(const std::map<std::string, std::string>& given, std::istream& in, std::ostream& out,
         std::ostream& err) {
    SyncRequest request;
    request.dataFile = DataFileOf(given);
    // Comes before the link is loaded and the password asked for, so a torn file stops the run
    // before the user types anything.
    RefuseTornFile(request.dataFile);
    const std::optional<SyncLink> link = SyncState::Load(request.dataFile).Link();
    if (!link) {
        err << request.dataFile << " はアドレス帳と結び付けられていません。先に --link-carddav "
            << "で結び付けてください。\n";
        return 1;
    }
    request.password = PasswordFor(*link, in, err);
    request.readings = &ProgramReadings();
    if (given.contains("--allow-mass-delete")) {
        // Nobody can be asked during a command, so the flag answers yes in advance, whatever the
        // report says.
        request.confirmMassDelete = [](const SyncReport&) { return true; };
    }
    try {
        const SyncDone done = ForgettingARefusedPassword(*link, [&] { return RunSync(request); });
        out << "同期しました。\n" << SyncSummary(done.report) << "\n";
        return 0;
    } catch (const MassDeleteRefused& refused) {
        // Caught here rather than in RunSyncCommand so that the message can name the option that
        // lets the deletion through.
        err << refused.what() << "\nそれでも同期するときは --allow-mass-delete を付けてください。\n";
        return 1;
    }
}

}  // namespace

std::optional<int> RunSyncCommand(const std::vector<std::string>& arguments, std::istream& in,
                                  std::ostream& out, std::ostream& err) {
    if (std::none_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
            return argument == "--sync" || argument == "--link-carddav";
        })) {
        // Lets main go on to the contact commands and then the window. Deciding this before Parse
        // keeps options meant for those from being reported as errors.
        return std::nullopt;
    }
    const std::optional<std::map<std::string, std::string>> given = Parse(arguments, err);
    if (!given) {
        err << CommandUsage();
        return 2;
    }
    // The network and the keyring answer through Qt's event loop; no display is needed.
    int argc = 1;
    // QCoreApplication keeps referring to argc and argv, so they are declared before it and
    // outlive it. The name is an array because argv needs writable characters.
    char name[] = "kanadex";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    try {
        return given->contains("--sync") ? Sync(*given, in, out, err) : Link(*given, in, out, err);
    } catch (const CardDavError& error) {
        err << error.what() << "\n";
        // The error carries the fingerprint the server showed, so the user can compare it and hand
        // it to Link, which stores it for that server.
        if (error.kind() == CardDavError::Kind::Untrusted) {
            err << "指紋を確かめたうえで受け入れるときは、--link-carddav にこの指紋を "
                   "--accept-certificate "
                << error.fingerprint() << " と付けて結び付け直してください。\n";
        }
        return 1;
    } catch (const std::exception& error) {
        err << error.what() << "\n";
        return 1;
    }
}

}  // namespace kanadex
