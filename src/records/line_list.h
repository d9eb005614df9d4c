#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace kanadex {

// Lines of bytes, as a data file's lines are read, changed and written. Their bytes are kept end
// to end in a few large chunks instead of one allocation each: a page of 20,000 lines or a file
// of 100,000 is read, changed and dropped without an allocation and a free per line, and clear()
// keeps the chunks for the next read. A line is seen through a view, valid until clear() or the
// list's end; a move keeps it valid, since the chunks themselves never move. Each line is kept
// with a CR LF after it, so that lines stored one after another are already the bytes of a
// file that holds them. Bytes once stored are never written again while another list shares
// them, so a list may share them instead of copying them.
class LineList {
public:
    using Views = std::vector<std::string_view>;
    using const_iterator = Views::const_iterator;
    using iterator = const_iterator;
    using value_type = std::string_view;

    LineList() = default;
    LineList(std::initializer_list<std::string_view> lines);
    LineList(std::size_t count, std::string_view line);
    LineList(const LineList& other);
    LineList& operator=(const LineList& other);
    LineList(LineList&&) noexcept = default;
    LineList& operator=(LineList&&) noexcept = default;

    // The same lines, their bytes shared rather than copied: they stay as they are whatever
    // either list does next, and live as long as either list needs them.
    LineList SharedCopy() const;

    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    std::string_view operator[](std::size_t index) const { return lines_[index]; }
    // Throws std::out_of_range past the last line.
    std::string_view at(std::size_t index) const { return lines_.at(index); }
    std::string_view front() const { return lines_.front(); }
    std::string_view back() const { return lines_.back(); }
    const_iterator begin() const { return lines_.begin(); }
    const_iterator end() const { return lines_.end(); }

    // Inline, since a file's read calls it for every line.
    void push_back(std::string_view line) { lines_.push_back(Store(line)); }
    void insert(const_iterator position, std::string_view line);
    void erase(const_iterator position);
    void replace(std::size_t index, std::string_view line);
    void clear();

    friend bool operator==(const LineList& a, const LineList& b) { return a.lines_ == b.lines_; }

    // Calls onBytes(std::string_view) with the bytes of a file that holds the lines, each ending
    // in CR LF, in order and in as few parts as the chunks allow: a run of lines stored one after
    // another, as read, is one part, and only a line put in or taken out starts another.
    template <typename OnBytes>
    void ForEachRunWithLineEnds(OnBytes&& onBytes) const {
        const char* start = nullptr;
        const char* end = nullptr;
        for (const std::string_view line : lines_) {
            if (line.data() != end) {
                if (start != nullptr) {
                    onBytes(std::string_view(start, static_cast<std::size_t>(end - start)));
                }
                start = line.data();
            }
            end = line.data() + line.size() + kLineEnd.size();
        }
        if (start != nullptr) {
            onBytes(std::string_view(start, static_cast<std::size_t>(end - start)));
        }
    }

private:
    static constexpr std::string_view kLineEnd = "\r\n";

    // A copy of line's bytes in the chunks, followed by kLineEnd.
    std::string_view Store(std::string_view line) {
        const std::size_t stored = line.size() + kLineEnd.size();
        if (chunk_ == chunks_.size() || chunks_[chunk_].size - used_ < stored) {
            MakeRoom(stored);
        }
        char* place = chunks_[chunk_].bytes.get() + used_;
        if (!line.empty()) {
            std::memcpy(place, line.data(), line.size());
        }
        std::memcpy(place + line.size(), kLineEnd.data(), kLineEnd.size());
        used_ += stored;
        return {place, line.size()};
    }
    // Makes the chunk at hand one with room for stored bytes.
    void MakeRoom(std::size_t stored);

    struct Chunk {
        std::shared_ptr<char[]> bytes;
        std::size_t size;
    };

    Views lines_;
    std::vector<Chunk> chunks_;
    std::size_t chunk_ = 0;  // the chunk being filled
    std::size_t used_ = 0;   // bytes of it in use
};

}  // namespace kanadex
