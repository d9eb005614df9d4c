#pragma once

#include <string_view>

namespace kanadex::bench {

// The queries typed in the search dialog, in UTF-8 for the summary and in CP932 for the floor's
// memmem: a kana, three kana, a digit that most records hold, and a mobile number's prefix.
struct Query {
    const char16_t* typed;
    std::string_view utf8;
    std::string_view cp932;
};

inline constexpr Query kQueries[] = {
    {u"か", "か", "\x82\xa9"},
    {u"かとう", "かとう", "\x82\xa9\x82\xc6\x82\xa4"},
    {u"0", "0", "0"},
    {u"090", "090", "090"},
};

}  // namespace kanadex::bench
