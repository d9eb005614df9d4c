/*
 * Keeps each password under its server and user in two places, the keyring and a map that lives as
 * long as the process. Find asks the keyring first and falls back to the map, while Keep and
 * Forget change the map first and then the keyring. Finish makes each asynchronous keyring job
 * look like a plain call.
 */
#include "sync/password_store.h"

#include <QEventLoop>
#include <QString>
#include <qt6keychain/keychain.h>

#include <map>
#include <mutex>
#include <utility>

namespace kanadex {
namespace {

const QString kService = QStringLiteral("kanadex");

QString KeyOf(const std::string& server, const std::string& user) {
    // Both values go into one arg call, so a "%2" inside the user name is not itself replaced.
    return QStringLiteral("carddav %1 %2")
        .arg(QString::fromStdString(user), QString::fromStdString(server));
}

// The passwords given this run, for where the keyring is missing or would not take them.
struct RunPasswords {
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, std::string> passwords;
};

RunPasswords& Remembered() {
    static RunPasswords remembered;
    return remembered;
}

// Runs a keyring job to its end.
void Finish(QKeychain::Job& job) {
    // The jobs live on their callers' stacks and are read after they finish, so they must not
    // delete themselves.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

}  // namespace

std::optional<std::string> PasswordStore::Find(const std::string& server,
                                               const std::string& user) {
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(KeyOf(server, user));
    Finish(job);
    if (job.error() == QKeychain::NoError) {
        return job.textData().toStdString();
    }
    // Reached on every keyring error, a missing entry included.
    RunPasswords& remembered = Remembered();
    const std::lock_guard lock(remembered.mutex);
    const auto found = remembered.passwords.find({server, user});
    if (found == remembered.passwords.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool PasswordStore::Keep(const std::string& server, const std::string& user,
                         const std::string& password) {
    {
        // This block ends the lock before Finish, whose event loop may run other code that wants
        // the same mutex.
        RunPasswords& remembered = Remembered();
        const std::lock_guard lock(remembered.mutex);
        remembered.passwords[{server, user}] = password;
    }
    QKeychain::WritePasswordJob job(kService);
    job.setKey(KeyOf(server, user));
    job.setTextData(QString::fromStdString(password));
    Finish(job);
    return job.error() == QKeychain::NoError;
}

void PasswordStore::Forget(const std::string& server, const std::string& user) {
    {
        RunPasswords& remembered = Remembered();
        const std::lock_guard lock(remembered.mutex);
        remembered.passwords.erase({server, user});
    }
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(KeyOf(server, user));
    Finish(job);
}

}  // namespace kanadex
