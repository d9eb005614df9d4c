#include "records/line_list.h"

#include <algorithm>
#include <cstring>

namespace kanadex {
namespace {

// Below glibc's threshold for mapping an allocation of its own, so that chunks come from and go
// back to the heap rather than being mapped and faulted in afresh.
constexpr std::size_t kChunkSize = std::size_t{64} << 10;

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

std::string_view LineList::Store(std::string_view line) {
    while (chunk_ == chunks_.size() || chunks_[chunk_].size - used_ < line.size()) {
        if (chunk_ < chunks_.size() && used_ > 0) {
            ++chunk_;
            used_ = 0;
            continue;
        }
        // The chunk at hand is missing or too small even when empty: a line longer than a chunk
        // gets one of its own size.
        const std::size_t size = std::max(kChunkSize, line.size());
        chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk_),
                       Chunk{std::make_shared_for_overwrite<char[]>(size), size});
        used_ = 0;
    }
    char* place = chunks_[chunk_].bytes.get() + used_;
    if (!line.empty()) {
        std::memcpy(place, line.data(), line.size());
    }
    used_ += line.size();
    return {place, line.size()};
}

void LineList::push_back(std::string_view line) { lines_.push_back(Store(line)); }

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
