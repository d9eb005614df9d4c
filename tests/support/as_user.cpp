/*
 * A forked child gives up its rights, runs the work and sends the text back through a pipe, so the
 * test process itself stays as it was.
 */
#include "support/as_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

namespace kanadex::test {

bool IsRoot() { return ::geteuid() == 0; }

std::string RunAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                      const std::function<std::string()>& work) {
    int result[2];
    if (::pipe(result) != 0) {
        return "(no pipe)";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(result[0]);
        std::string text;
        // The user goes last: once setuid has given up root, setgroups and setgid would be
        // refused.
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 ||
            ::setuid(uid) != 0) {
            text = "(cannot change the user)";
        } else {
            try {
                text = work();
            } catch (const std::exception& e) {
                text = e.what();
            }
        }
        const ssize_t written = ::write(result[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(result[1]);
    // Reading to the end comes before waitpid: a text larger than the pipe's buffer would
    // otherwise leave the child blocked in write and the parent waiting for it.
    std::string text;
    char block[4096];
    for (ssize_t got; (got = ::read(result[0], block, sizeof block)) > 0;) {
        text.append(block, static_cast<std::size_t>(got));
    }
    ::close(result[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        text += "(the child failed)";
    }
    return text;
}

}  // namespace kanadex::test
