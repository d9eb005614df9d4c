#pragma once

#include <string>
#include <string_view>

namespace kanadex::test {

// CP932 bytes of a fixture written in UTF-8; a character CP932 cannot hold fails the test.
std::string Cp932(std::string_view utf8);

}  // namespace kanadex::test
