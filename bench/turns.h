#pragma once

namespace kanadex::bench {

// Prints "TURN <operation> 1M <ms> <limit>": the longest turn of the event loop, the time the
// window could not paint or take a key, while each operation runs on the 1M file from the loop:
// a change of tab, a search opened and typed in, and the add and edit dialogs opened,
// typed in and cancelled.
void PrintLongestTurns();

// Prints "TURN import-vcard-<cards> 100k <ms> <limit>": the longest turn while 5,000 and
// 50,000 new cards are imported into the 100k file, from reading them to the save.
void PrintImportTurns();

}  // namespace kanadex::bench
