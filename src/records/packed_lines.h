#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace kanadex {

// Byte strings kept end to end in a few large chunks instead of one allocation each: a page of
// 20,000 lines is read, listed and dropped without 20,000 allocations and frees. clear() keeps
// the chunks for the next page. A view stays valid until clear() or the list's end, and a move
// keeps it valid, since the chunks themselves never move.
class PackedLines {
public:
    using const_iterator = std::vector<std::string_view>::const_iterator;

    PackedLines() = default;
    PackedLines(std::initializer_list<std::string_view> lines);
    PackedLines(PackedLines&&) noexcept = default;
    PackedLines& operator=(PackedLines&&) noexcept = default;
    PackedLines(const PackedLines&) = delete;
    PackedLines& operator=(const PackedLines&) = delete;

    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    std::string_view operator[](std::size_t index) const { return lines_[index]; }
    std::string_view front() const { return lines_.front(); }
    const_iterator begin() const { return lines_.begin(); }
    const_iterator end() const { return lines_.end(); }

    void emplace_back(std::string_view line);
    void clear();

private:
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t size;
    };

    std::vector<std::string_view> lines_;
    std::vector<Chunk> chunks_;
    std::size_t chunk_ = 0;  // the chunk being filled
    std::size_t used_ = 0;   // bytes of it in use
};

}  // namespace kanadex
