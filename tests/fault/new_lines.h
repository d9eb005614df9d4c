#pragma once

#include "records/data_file.h"

#include <string>

namespace kanadex::test {

// Lines a saving process writes and its test expects to find.
inline LineList NewLines(int count) {
    LineList lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back("1,new line " + std::to_string(i) + ",03-1234-5678,,,,memo");
    }
    return lines;
}

}  // namespace kanadex::test
