#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kanadex {

// The bytes a reader of a data file stops at: a CR ends a line, a Ctrl-Z ends the file. Looking
// for both in one pass saves a second pass over every block for a Ctrl-Z that is almost never
// there.
inline constexpr char kLineStop = '\r';
inline constexpr char kFileStop = '\x1A';
inline constexpr std::size_t kStopWindow = 64;

// A bit for each of the kStopWindow bytes from bytes on, lowest first, set where the byte is a
// CR or a Ctrl-Z. All of those bytes must be readable.
inline std::uint64_t LineStopsIn(const char* bytes) {
#if defined(__SSE2__)
    const __m128i lineStop = _mm_set1_epi8(kLineStop);
    const __m128i fileStop = _mm_set1_epi8(kFileStop);
    const auto part = [&](std::size_t offset) -> std::uint64_t {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(v, lineStop), _mm_cmpeq_epi8(v, fileStop));
        return static_cast<std::uint16_t>(_mm_movemask_epi8(hits));
    };
    static_assert(kStopWindow == 64);
    return part(0) | part(16) << 16 | part(32) << 32 | part(48) << 48;
#else
    std::uint64_t stops = 0;
    for (std::size_t i = 0; i < kStopWindow; ++i) {
        stops |= std::uint64_t{bytes[i] == kLineStop || bytes[i] == kFileStop} << i;
    }
    return stops;
#endif
}

// The first CR or Ctrl-Z in [from, end), or end.
inline const char* FindLineStop(const char* from, const char* end) {
    for (; static_cast<std::size_t>(end - from) >= kStopWindow; from += kStopWindow) {
        if (const std::uint64_t stops = LineStopsIn(from)) {
            return from + std::countr_zero(stops);
        }
    }
    for (; from != end; ++from) {
        if (*from == kLineStop || *from == kFileStop) {
            return from;
        }
    }
    return end;
}

}  // namespace kanadex
