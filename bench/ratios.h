#pragma once

#include <string_view>

namespace kanadex::bench {

// Each operation a user waits for, the benchmark that does it, the benchmark of its floor with
// the same size argument, and how many times the floor it may cost at 100k records, the sizes
// users have; 0 where the ratio is a stated figure, not a target. At 10k the floors are a
// fraction of a millisecond and the operation's time is what counts: it must fit in a frame,
// beside what the floor waits for where the user waits for it too (the flush of a save, the
// start of a process). At 1M only start-up keeps its target.
struct Ratio {
    std::string_view operation;
    std::string_view measured;
    std::string_view floor;
    double target;
    bool floorWaitedFor = false;
};

// A benchmark with a second argument names a query of kQueries, shown after the size.
inline constexpr Ratio kRatios[] = {
    {"load-key", "BM_LoadKeyLines", "BM_ReadFloor", 1.5},
    {"tab-change", "BM_TabChange", "BM_ReadFloor", 1.5},
    {"tab-change-20k", "BM_TabChange20k", "BM_ReadFloor", 1.5},
    {"add", "BM_Add", "BM_SaveFloor", 1.5, true},
    {"edit", "BM_Edit", "BM_SaveFloor", 1.5, true},
    {"delete", "BM_Delete", "BM_SaveFloor", 1.5, true},
    {"start-up", "BM_StartUp", "BM_BareWindow", 1.5, true},
    {"search", "BM_Search", "BM_ReadFloor", 1.5},
    {"search-open", "BM_SearchOpen", "BM_SearchOpenFloor", 1.5},
    {"search-key", "BM_SearchKey", "BM_SearchKeyFloor", 1.5},
    // Every name of the file read with MeCab, which no read of the file does: the figure states
    // what the readings cost, paid in the background while the search dialog is open.
    {"search-readings", "BM_SearchWithReadings", "BM_ReadFloor", 0},
    {"import-vcard", "BM_ImportVCard", "BM_SaveFloor", 0},
};

// One frame of a 60 Hz screen, in milliseconds.
inline constexpr double kFrame = 16.0;

// The longest an event-loop turn may take at 1M records, in milliseconds.
inline constexpr double kLongestTurn = 100.0;

}  // namespace kanadex::bench
