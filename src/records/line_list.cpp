#include "records/line_list.h"

#include <algorithm>
#include <cstring>

namespace kanadex {
namespace {

// A list starts with a chunk small enough for a page of a few lines. Each further chunk is twice
// the one before, up to 1 MiB, so that the lines of a whole file lie in few chunks and are
// written in few calls.
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;
constexpr std::size_t kLargestChunk = std::size_t{1} << 20;

}  // namespace

LineList::LineList(std::initializer_list<std::string_view> lines) {
    for (const std::string_view line : lines) {
        push_back(line);
    }
}

LineList::LineList(std::size_t count, std::string_view line) {
    for (std::size_t i = 0; i < count; ++i) {
        push_back(line);
    }
}

LineList::LineList(const LineList& other) {
    for (const std::string_view line : other) {
        push_back(line);
    }
}

LineList& LineList::operator=(const LineList& other) {
    if (this != &other) {
        LineList copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LineList LineList::SharedCopy() const {
    LineList copy;
    copy.lines_ = lines_;
    copy.chunks_ = chunks_;
    // The copy stores lines of its own in chunks of its own.
    copy.chunk_ = copy.chunks_.size();
    return copy;
}

void LineList::MakeRoom(std::size_t stored) {
    while (chunk_ == chunks_.size() || chunks_[chunk_].size - used_ < stored) {
        if (chunk_ < chunks_.size() && used_ > 0) {
            ++chunk_;
            used_ = 0;
            continue;
        }
        // The chunk at hand is missing or too small even when empty: a line longer than a chunk
        // gets one of its own size.
        const std::size_t grown =
            chunk_ == 0 ? kFirstChunk : std::min(kLargestChunk, 2 * chunks_[chunk_ - 1].size);
        const std::size_t size = std::max(grown, stored);
        chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk_),
                       Chunk{std::make_shared_for_overwrite<char[]>(size), size});
        used_ = 0;
    }
}

void LineList::insert(const_iterator position, std::string_view line) {
    const auto index = position - lines_.begin();
    const std::string_view stored = Store(line);
    lines_.insert(lines_.begin() + index, stored);
}

void LineList::erase(const_iterator position) { lines_.erase(position); }

void LineList::replace(std::size_t index, std::string_view line) {
    lines_.at(index) = Store(line);
}

void LineList::clear() {
    lines_.clear();
    // Chunks another list still shares keep their bytes for it; the others are filled anew.
    std::erase_if(chunks_, [](const Chunk& chunk) { return chunk.bytes.use_count() > 1; });
    chunk_ = 0;
    used_ = 0;
}

}  // namespace kanadex
