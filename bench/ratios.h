#pragma once

#include <string_view>

namespace kanadex::bench {

// Each operation a user waits for, the benchmark that does it, the benchmark of its floor with
// the same size argument, and how many times the floor it may cost.
struct Ratio {
    std::string_view operation;
    std::string_view measured;
    std::string_view floor;
    double target;
};

inline constexpr Ratio kRatios[] = {
    {"load-key", "BM_LoadKeyLines", "BM_ReadFloor", 1.5},
    {"search", "BM_Search", "BM_ReadFloor", 3.0},
};

}  // namespace kanadex::bench
