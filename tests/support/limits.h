#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

namespace kanadex::test {

// Lowers a resource limit of the test process for one scope.
class ScopedLimit {
public:
    ScopedLimit(int resource, rlim_t soft) : resource_(resource) {
        ::getrlimit(resource_, &old_);
        rlimit lowered = old_;
        lowered.rlim_cur = soft;
        EXPECT_EQ(::setrlimit(resource_, &lowered), 0);
    }
    ~ScopedLimit() { ::setrlimit(resource_, &old_); }
    ScopedLimit(const ScopedLimit&) = delete;
    ScopedLimit& operator=(const ScopedLimit&) = delete;

private:
    int resource_;
    rlimit old_{};
};

// Lowers the largest file size a write may reach; writing past it then fails with EFBIG
// instead of the signal that would end the process.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
        : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)), limit_(RLIMIT_FSIZE, bytes) {}
    ~ScopedFileSizeLimit() { std::signal(SIGXFSZ, oldHandler_); }

private:
    void (*oldHandler_)(int);
    ScopedLimit limit_;
};

}  // namespace kanadex::test
