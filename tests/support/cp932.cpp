/*
 * The expectation is not fatal: the caller still gets the bytes after a character could not be
 * mapped.
 */
#include "support/cp932.h"

#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace kanadex::test {

std::string Cp932(std::string_view utf8) {
    const Cp932Encoding encoded = Utf8ToCp932(utf8);
    EXPECT_TRUE(encoded.unmappable.empty()) << "not a CP932 text: " << utf8;
    return encoded.bytes;
}

}  // namespace kanadex::test
