/*
 * Gives a fixed 10, whatever way the program was started.
 */
#include "platform/show_command.h"

namespace kanadex {

int StartupShowCommand() {
    constexpr int kShowDefault = 10;
    return kShowDefault;
}

}  // namespace kanadex
