/*
 * Two pipes keep the child and the test in step: a byte on halfWritten_ says that the first part
 * is in the file, a byte on goOn_ releases the rest. Finish() then reaps the child and closes both
 * pipes, so it is called once.
 */
#include "support/slow_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kanadex::test {

SlowWriter::SlowWriter(const std::string& path, const std::string& first, const std::string& rest) {
    EXPECT_EQ(::pipe(halfWritten_), 0);
    EXPECT_EQ(::pipe(goOn_), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
        // Without O_CREAT the file must already exist.
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
        char go = 0;
        // The chain fixes the order and stops at the first failure, which becomes exit status 1.
        const bool ok = fd >= 0 &&
                        ::write(fd, first.data(), first.size()) == ssize_t(first.size()) &&
                        ::write(halfWritten_[1], "h", 1) == 1 && ::read(goOn_[0], &go, 1) == 1 &&
                        ::write(fd, rest.data(), rest.size()) == ssize_t(rest.size());
        ::_exit(ok && ::close(fd) == 0 ? 0 : 1);
    }
    char half = 0;
    EXPECT_EQ(::read(halfWritten_[0], &half, 1), 1);
}

bool SlowWriter::Finish() {
    EXPECT_EQ(::write(goOn_[1], "g", 1), 1);
    int status = 0;
    EXPECT_EQ(::waitpid(pid_, &status, 0), pid_);
    for (const int fd : {halfWritten_[0], halfWritten_[1], goOn_[0], goOn_[1]}) {
        ::close(fd);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kanadex::test
