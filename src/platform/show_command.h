#pragma once

namespace kanadex {

// How whoever started the program asked its first window to appear (1 normal, 2 minimized,
// 3 maximized, ... 10 as the program likes). Nothing hands one over on Linux.
int StartupShowCommand();

}  // namespace kanadex
