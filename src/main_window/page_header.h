#pragma once

#include "main_window/key_table.h"
#include "records/data_file.h"

#include <array>
#include <string>

namespace kanadex {

// What a data file's header lines (key "0") make of the page: the key mode, the five field
// labels and the fifteen tab captions.
struct PageHeader {
    bool customTabs = false;
    std::array<std::string, 5> labels;
    std::array<std::string, kTabCount> tabCaptions;
};

// headerLines in file order; the first one sets the mode and the labels.
PageHeader PageHeaderFrom(const LineList& headerLines);

}  // namespace kanadex
