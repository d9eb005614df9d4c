#pragma once

#include <atomic>
#include <cstddef>
#include <exception>

namespace kanadex {

// Work that stopped because the person waiting for it cancelled it; it has changed nothing.
class WorkCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Work cancelled"; }
};

// How far work running on a thread of its own has come, and whether the person waiting for it
// has cancelled it; each side may call from its own thread. The work looks between its steps.
// Once it commits (a file is about to be written), a cancel comes too late and the work ends
// as it would have.
class WorkProgress {
public:
    // The waiting side: false when the work has committed and will complete.
    bool Cancel() {
        int running = kRunning;
        return state_.compare_exchange_strong(running, kCancelled) || running == kCancelled;
    }
    bool Cancelled() const { return state_ == kCancelled; }
    bool Committed() const { return state_ == kCommitted; }

    // The work: throws WorkCancelled once cancelled.
    void Check() const {
        if (Cancelled()) {
            throw WorkCancelled();
        }
    }
    // The work: from here on it completes. Throws WorkCancelled when it was cancelled before.
    void Commit() {
        int running = kRunning;
        if (!state_.compare_exchange_strong(running, kCommitted) && running == kCancelled) {
            throw WorkCancelled();
        }
    }

    // Steps done of total; a total of 0 says that the work cannot tell how far it has come.
    void SetTotal(std::size_t total) { total_ = total; }
    void SetDone(std::size_t done) { done_ = done; }
    std::size_t Total() const { return total_; }
    std::size_t Done() const { return done_; }

private:
    enum { kRunning, kCancelled, kCommitted };
    std::atomic<int> state_{kRunning};
    std::atomic<std::size_t> total_{0};
    std::atomic<std::size_t> done_{0};
};

}  // namespace kanadex
