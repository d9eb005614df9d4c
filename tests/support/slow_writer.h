#pragma once

#include <sys/types.h>

#include <string>

namespace kanadex::test {

// An editor that saves in place, in a process of its own: it cuts the file, writes the first
// half of its new content and pauses, holding the file open for writing, until Finish() lets it
// write the rest. The constructor returns once the first half is written.
class SlowWriter {
public:
    SlowWriter(const std::string& path, const std::string& first, const std::string& rest);
    SlowWriter(const SlowWriter&) = delete;
    SlowWriter& operator=(const SlowWriter&) = delete;

    // The writer writes the rest and closes the file; true when all went well.
    bool Finish();

private:
    int halfWritten_[2] = {-1, -1};
    int goOn_[2] = {-1, -1};
    pid_t pid_ = -1;
};

}  // namespace kanadex::test
