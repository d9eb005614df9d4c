/*
 * Joins an optional dictionary guesser with the file of typed readings; when the dictionary is
 * missing the test fails, yet the caller still gets an object.
 */
#include "support/readings.h"

#include <gtest/gtest.h>

namespace kanadex::test {

std::unique_ptr<NameReadings> Readings(const std::string& typedFile, bool dictionary) {
    auto readings = std::make_unique<NameReadings>(
        dictionary ? ReadingGuesser::Open(kNameDictionary) : nullptr,
        std::make_unique<UserReadings>(typedFile));
    if (dictionary && !readings->Guessing()) {
        ADD_FAILURE() << "no dictionary: install " << kNameDictionaryPackage;
    }
    return readings;
}

}  // namespace kanadex::test
