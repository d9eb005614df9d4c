#pragma once

#include "readings/name_readings.h"

#include <memory>
#include <string>

namespace kanadex::test {

// Readings with the program's dictionary, or without any, and the readings a person types kept
// in typedFile. A missing dictionary fails the test and names the package to install.
std::unique_ptr<NameReadings> Readings(const std::string& typedFile, bool dictionary = true);

}  // namespace kanadex::test
