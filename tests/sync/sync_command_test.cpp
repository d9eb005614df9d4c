// The sync commands as a timer or a script runs them: the program itself, the password on
// standard input, no display.
#include "sync/sync_fixture.h"

#include "platform/backup_copy.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kanadex {
namespace {

using test::Radicale;

struct Finished {
    int code = -1;
    std::string out, err;
};

// Each test has its own server, temporary directory and data file. SetUp has already saved a link
// for file_, so a test can run --sync without linking first.
class SyncCommandTest : public test::SyncFixture {
protected:
    // Feeds the input to one run of the program and waits for its end. The environment is copied
    // at each call, so a variable set with setenv before the call reaches the program too.
    Finished Kanadex(const std::vector<std::string>& arguments, const std::string& input) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        program.setProcessEnvironment(environment);
        QStringList list;
        for (const std::string& argument : arguments) {
            list << QString::fromStdString(argument);
        }
        program.start(QStringLiteral(KANADEX_PROGRAM), list);
        program.write(input.data(), static_cast<qint64>(input.size()));
        // Closes standard input once the bytes are written; a program that reads it to the end
        // would otherwise wait until the timeout.
        program.closeWriteChannel();
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function
        // returning Finished can't do.
        EXPECT_TRUE(program.waitForFinished(60'000));
        return {program.exitCode(), program.readAllStandardOutput().toStdString(),
                program.readAllStandardError().toStdString()};
    }
    static std::string Password() { return std::string(Radicale::kPassword) + "\n"; }
};

TEST_F(SyncCommandTest, LinksAndSyncsWithThePasswordFromStandardInput) {
    std::filesystem::remove(SyncState::StatePath(file_));  // the command makes the link
    WriteFile(test::kHeader + "\r\nあ,青木 一郎,03-1111-0001,,,,\r\n");
    const Finished linked = Kanadex({"--link-carddav", server_.url(), "--user", Radicale::kUser,
                                "--data-file", file_},
                               Password());
    EXPECT_EQ(linked.code, 0) << linked.err;
    EXPECT_NE(linked.out.find("連絡先"), std::string::npos) << linked.out;
    const std::optional<SyncLink> link = SyncState::Load(file_).Link();
    ASSERT_TRUE(link.has_value());
    // The command was given only the server's root address, so it had to find the book under it by
    // itself.
    EXPECT_EQ(link->addressBookUrl, BookUrl());
    EXPECT_EQ(link->user, Radicale::kUser);
    struct stat status {};
    ASSERT_EQ(::stat(SyncState::StatePath(file_).c_str(), &status), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(test::ReadBytes(SyncState::StatePath(file_)).find(Radicale::kPassword),
              std::string::npos);

    // The link comes from the state file now, but the password has to be given again, since it was
    // not stored there.
    const Finished synced = Kanadex({"--sync", "--data-file", file_}, Password());
    EXPECT_EQ(synced.code, 0) << synced.err;
    EXPECT_NE(synced.out.find("サーバー: 追加 1・更新 0・削除 0"), std::string::npos) << synced.out;
    EXPECT_EQ(ServerCards().size(), 1u);
}

TEST_F(SyncCommandTest, RefusesWhatItMustNotDo) {
    WriteFile(test::kHeader + "\r\nあ,青木 一郎,,,,,\r\nか,加藤 花子,,,,,\r\n");
    ASSERT_EQ(Kanadex({"--sync", "--data-file", file_}, Password()).code, 0);
    // With only the header left, both synced contacts count as deleted: 2 of 2, far more than the
    // fifth that may go unasked.
    WriteFile(test::kHeader + "\r\n");
    const std::string file = test::ReadBytes(file_);
    // Exit code 2 stands for a wrong command line, 1 for a run that was refused or failed. The
    // wrong password meets the same emptied file as the mass delete, yet must be reported as a
    // password error.
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;
        int code;
        const char* says;
    } cases[] = {
        {"a password as an argument", {"--sync", "--password", "x"}, "", 2, "--password"},
        {"link options with --sync", {"--sync", "--user", "alice"}, "", 2, "--link-carddav"},
        {"no user to link", {"--link-carddav", server_.url()}, "", 2, "--user"},
        {"wrong password", {"--sync", "--data-file", file_}, "wrong\n", 1, "パスワード"},
        {"a mass delete", {"--sync", "--data-file", file_}, Password(), 1, "--allow-mass-delete"},
        {"not linked", {"--sync", "--data-file", dir_.File("other.csv")}, "", 1,
         "--link-carddav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Finished run = Kanadex(c.arguments, c.input);
        EXPECT_EQ(run.code, c.code);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(Radicale::kPassword), std::string::npos);
        EXPECT_EQ(test::ReadBytes(file_), file);
    }
    // Checked after all the refusals, so that the allowed run below has both cards left to delete.
    EXPECT_EQ(ServerCards().size(), 2u);
    const Finished allowed = Kanadex({"--sync", "--allow-mass-delete", "--data-file", file_}, Password());
    EXPECT_EQ(allowed.code, 0) << allowed.err;
    EXPECT_TRUE(ServerCards().empty());
}

// A data file that a save cut short left torn, with its old content in a copy, is left to the
// window, which asks what to do: the sync's save would take the copy away.
TEST_F(SyncCommandTest, ATornDataFileIsLeftWithItsCopyToTheWindow) {
    ::setenv("XDG_CACHE_HOME", dir_.File("cache").c_str(), 1);
    const std::string before = test::Cp932(test::kHeader + "\r\nあ,青木 一郎,,,,,\r\n");
    test::WriteBytes(file_, before);
    // A save in a process that ended before it could write the file whole and remove its copy.
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        // _exit runs no destructors, so the copy stays on disk as after a crash. It also keeps the
        // child from going on with the test run it inherited.
        const BackupCopy copy(file_, before, "the new content");
        ::_exit(0);
    }
    // The child has to be finished before the file is torn, or the copy might not be there yet.
    ASSERT_EQ(::waitpid(saver, nullptr, 0), saver);
    // The first 20 bytes in CP932 end just after メール in the header, so the file matches neither
    // the old content nor the new.
    const std::string torn = before.substr(0, 20) + "half";
    test::WriteBytes(file_, torn);
    const std::vector<LeftoverCopy> copies = LeftoverCopies(file_);
    ASSERT_EQ(copies.size(), 1u);

    const Finished run = Kanadex({"--sync", "--data-file", file_}, Password());
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(copies[0].path), std::string::npos) << run.err;
    EXPECT_EQ(test::ReadBytes(file_), torn);
    EXPECT_EQ(test::ReadBytes(copies[0].path), before);
    // The book was empty from the start, so a single card here would mean the sync had sent
    // something before it refused.
    EXPECT_TRUE(ServerCards().empty());
    ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace kanadex
