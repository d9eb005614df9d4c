#pragma once

#include "platform/file_io.h"

#include <string_view>

namespace kanadex {

// The bytes a file is to hold, handed to the writer in parts, so that a large file is never
// composed whole in memory.
class FileContent {
public:
    virtual ~FileContent() = default;
    // Writes every byte, in order, to fd. Throws std::system_error carrying the errno of the
    // cause.
    virtual void WriteTo(int fd) const = 0;
};

// Content held whole in memory.
class ByteContent : public FileContent {
public:
    explicit ByteContent(std::string_view bytes) : bytes_(bytes) {}
    void WriteTo(int fd) const override { WriteAll(fd, bytes_); }

private:
    std::string_view bytes_;
};

}  // namespace kanadex
