#pragma once

#include <optional>
#include <string>

namespace kanadex {

// The password of a user on a CardDAV server. It is kept in the desktop's keyring (the Secret
// Service) and nowhere else; where there is no keyring it is kept in this process's memory only,
// so that it is asked for once per run. Each call waits for the keyring in a local event loop,
// so it needs a QCoreApplication; every call comes from one thread (the program's main one),
// since the keyring library runs its jobs one by one on the thread that first asked it.
class PasswordStore {
public:
    // The keyring's password, else the one kept this run; none when neither has one.
    static std::optional<std::string> Find(const std::string& server, const std::string& user);
    // Keeps password for this run and in the keyring; false when there is no keyring to take it.
    static bool Keep(const std::string& server, const std::string& user,
                     const std::string& password);
    // Forgets it here and in the keyring (a wrong password, an unlinked data file).
    static void Forget(const std::string& server, const std::string& user);
};

}  // namespace kanadex
