#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace kanadex {

// FNV-1a of the bytes: the same in every run and build, which std::hash is not. For telling
// contents and names apart, not for security.
inline std::uint64_t Checksum(std::string_view bytes) {
    std::uint64_t sum = 14695981039346656037u;
    for (const char byte : bytes) {
        sum = (sum ^ static_cast<unsigned char>(byte)) * 1099511628211u;
    }
    return sum;
}

// Sixteen lower-case hexadecimal digits.
inline std::string Hex16(std::uint64_t value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    return std::string(16 - static_cast<std::size_t>(end - digits), '0') + std::string(digits, end);
}

}  // namespace kanadex
