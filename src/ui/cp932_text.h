#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace kanadex {

// The window's edge between CP932 bytes and what Qt shows.
QString ShownText(std::string_view cp932);

// CP932 bytes of a text written in our own source; all of them are CP932 characters.
std::string Cp932(std::string_view utf8);

}  // namespace kanadex
