#pragma once

#include <QString>

#include <string_view>

namespace kanadex {

// The window's edge between CP932 bytes and what Qt shows.
QString ShownText(std::string_view cp932);

}  // namespace kanadex
