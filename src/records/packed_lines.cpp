#include "records/packed_lines.h"

#include <algorithm>
#include <cstring>

namespace kanadex {
namespace {

// Below glibc's threshold for mapping an allocation of its own, so that chunks come from and go
// back to the heap rather than being mapped and faulted in afresh.
constexpr std::size_t kChunkSize = std::size_t{64} << 10;

}  // namespace

PackedLines::PackedLines(std::initializer_list<std::string_view> lines) {
    for (const std::string_view line : lines) {
        emplace_back(line);
    }
}

void PackedLines::emplace_back(std::string_view line) {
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
                       Chunk{std::make_unique_for_overwrite<char[]>(size), size});
        used_ = 0;
    }
    char* place = chunks_[chunk_].bytes.get() + used_;
    if (!line.empty()) {
        std::memcpy(place, line.data(), line.size());
    }
    used_ += line.size();
    lines_.emplace_back(place, line.size());
}

void PackedLines::clear() {
    lines_.clear();
    chunk_ = 0;
    used_ = 0;
}

}  // namespace kanadex
