#include "records/line_list.h"

#include "platform/memory_reuse.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace kanadex {
namespace {

// A list starts with a chunk small enough for a page of a few lines, below glibc's own threshold
// for mapping an allocation (the program raises it, see memory_reuse.h). Each further chunk is
// twice the one before, so that the lines of a whole file lie in few chunks and are written in
// few calls: with 64 KiB chunks throughout, an edit at 100k cost a fifth more. A list grown past
// about 2 MB, most often a whole file's, takes its further chunks on large pages.
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;
constexpr std::size_t kLargestChunk = std::size_t{2} << 20;

std::shared_ptr<char[]> NewChunk(std::size_t size) {
    return size == kLargestChunk ? SharedOnLargePages(size)
                                 : std::make_shared_for_overwrite<char[]>(size);
}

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
                       Chunk{NewChunk(size), size});
        used_ = 0;
    }
}

std::span<char> LineList::Room(std::size_t keep, std::size_t more) {
    if (chunk_ == chunks_.size() || chunks_[chunk_].size - used_ < keep + more) {
        const char* const kept = keep > 0 ? chunks_[chunk_].bytes.get() + used_ : nullptr;
        // Another chunk: the one the kept bytes lie in keeps them, since chunks never move.
        MakeRoom(keep + more);
        if (keep > 0) {
            std::memcpy(chunks_[chunk_].bytes.get() + used_, kept, keep);
        }
    }
    const Chunk& chunk = chunks_[chunk_];
    return {chunk.bytes.get() + used_, chunk.size - used_};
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

void LineList::Append(LineList&& other) {
    lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
    // The chunks that hold other's lines join those in use, before the chunk being filled:
    // nothing is ever stored in them again until clear().
    const auto held = other.chunks_.begin() +
                      static_cast<std::ptrdiff_t>(std::min(other.chunk_ + 1, other.chunks_.size()));
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk_),
                   std::make_move_iterator(other.chunks_.begin()), std::make_move_iterator(held));
    chunk_ += static_cast<std::size_t>(held - other.chunks_.begin());
    other = LineList();
}

}  // namespace kanadex
