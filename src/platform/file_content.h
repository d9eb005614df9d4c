#pragma once

#include "platform/file_io.h"

#include <string>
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
    // The content whole in memory, for a file written in place, whose copy of the old content
    // is named by the new one's size and checksum.
    virtual std::string Whole() const = 0;
};

// Content held whole in memory.
class ByteContent : public FileContent {
public:
    explicit ByteContent(std::string_view bytes) : bytes_(bytes) {}
    void WriteTo(int fd) const override { WriteAll(fd, bytes_); }
    std::string Whole() const override { return std::string(bytes_); }

private:
    std::string_view bytes_;
};

}  // namespace kanadex
