/*
 * Turns a data file's header lines into labels and tab captions, falling back to built-in ones
 * without any header. The first line decides the mode, which decides whether the built-in row
 * heads or later header lines fill the leading captions.
 */
#include "main_window/page_header.h"

#include "records/record_line.h"

#include <algorithm>

namespace kanadex {

namespace {

// Header line 2 to 6 names the group tabs, 7 to 16 the custom tabs; later lines are ignored.
constexpr int kLastGroupHeader = 5;
constexpr int kLastCustomHeader = 15;

}  // namespace

PageHeader PageHeaderFrom(const LineList& headerLines) {
    PageHeader header;
    if (headerLines.empty()) {
        header.labels = {"Tel", "Fax", "Mail", "\x8c\x67\x91\xd1", "Memo"};  // 携帯
        std::copy(RowHeads().begin(), RowHeads().end(), header.tabCaptions.begin());
        return header;
    }

    const std::string_view first = headerLines.front();
    // An empty second field means custom tabs.
    header.customTabs = GetField(first, 2).empty();
    for (int i = 0; i < 5; ++i) {
        header.labels[i] = GetField(first, i + 3);
    }
    if (!header.customTabs) {
        std::copy(RowHeads().begin(), RowHeads().end(), header.tabCaptions.begin());
    }

    const int count = static_cast<int>(headerLines.size());
    for (int j = 1; j <= std::min(count - 1, kLastGroupHeader); ++j) {
        // Index 1, the second line, lands on kFirstGroupTab itself.
        header.tabCaptions[kFirstGroupTab - 1 + j] = GetField(headerLines[j], 2);
    }
    if (header.customTabs) {
        for (int j = kLastGroupHeader + 1; j <= std::min(count - 1, kLastCustomHeader); ++j) {
            // Indexes 6 to 15 fill captions 0 to 9; captions without a line stay empty.
            header.tabCaptions[j - 6] = GetField(headerLines[j], 2);
        }
    }
    return header;
}

}  // namespace kanadex
