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

// A benchmark with a second argument names a query of kQueries, shown after the size.
inline constexpr Ratio kRatios[] = {
    {"load-key", "BM_LoadKeyLines", "BM_ReadFloor", 1.5},
    {"tab-change", "BM_TabChange", "BM_ReadFloor", 1.5},
    {"tab-change-20k", "BM_TabChange20k", "BM_ReadFloor", 1.5},
    {"add", "BM_Add", "BM_SaveFloor", 1.5},
    {"edit", "BM_Edit", "BM_SaveFloor", 1.5},
    {"delete", "BM_Delete", "BM_SaveFloor", 1.5},
    {"start-up", "BM_StartUp", "BM_BareWindow", 1.25},
    {"search", "BM_Search", "BM_ReadFloor", 3.0},
    {"search-open", "BM_SearchOpen", "BM_SearchOpenFloor", 3.0},
    {"search-key", "BM_SearchKey", "BM_SearchKeyFloor", 2.0},
    // Every name of the file read with MeCab, which no read of the file does: its cost is what
    // the readings cost, paid in the background while the search dialog is open.
    {"search-readings", "BM_SearchWithReadings", "BM_ReadFloor", 400.0},
    {"import-vcard", "BM_ImportVCard", "BM_SaveFloor", 3.0},
};

}  // namespace kanadex::bench
