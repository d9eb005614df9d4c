#pragma once

#include "records/record_search.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kanadex {

class LineReader;
class NameReadings;

// A data file's records, read and folded a piece at a time, so that a window stays live while a
// large file is read: what is folded so far can be searched. Only the folded records are kept,
// never the file's lines. Read errors come as EInOutError, as for any load.
class DataFileSearch {
public:
    static constexpr std::size_t kAllLines = static_cast<std::size_t>(-1);

    // Opens the file; no line is read yet. With readings, records are found by the readings of
    // their names too (RecordSearch).
    DataFileSearch(std::string file, const std::vector<std::string>& pageKeys,
                   NameReadings* readings = nullptr);
    ~DataFileSearch();
    DataFileSearch(const DataFileSearch&) = delete;
    DataFileSearch& operator=(const DataFileSearch&) = delete;

    // Reads and folds up to count further lines. Returns false when the file turned out to have
    // been written while it was read: what was folded may be half old and half new, so it is
    // dropped and the file is read again from its start.
    [[nodiscard]] bool FoldMore(std::size_t count);
    // Whether every line has been read and folded; the file is then closed.
    bool Folded() const { return reader_ == nullptr; }

    const RecordSearch& records() const { return records_; }

private:
    std::string file_;
    std::unique_ptr<LineReader> reader_;
    RecordSearch records_;
};

}  // namespace kanadex
