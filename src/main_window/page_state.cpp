/*
 * Defines the shared page state, starting empty, zero or false.
 */
#include "main_window/page_state.h"

namespace kanadex {

std::string CurrentKey;
std::int32_t TabNo = 0;
std::int32_t ColNo = 0;
std::int32_t SelIndex = 0;
bool CustomTabs = false;
std::string CurrentFile;

}  // namespace kanadex
