/*
 * Folds a data file into searchable records a batch of lines at a time; only at the file's end
 * does it check for a change meanwhile and, if there was one, start over.
 */
#include "records/data_file_search.h"

#include "platform/line_reader.h"
#include "records/data_file.h"

#include <system_error>
#include <utility>

namespace kanadex {
namespace {

std::unique_ptr<LineReader> OpenedReader(const std::string& file) {
    try {
        return std::make_unique<LineReader>(file);
    } catch (const std::system_error& cause) {
        ThrowInOutError(file, cause);
    }
}

}  // namespace

// file_ is declared before reader_, so it already holds the name when the reader opens.
DataFileSearch::DataFileSearch(std::string file, const std::vector<std::string>& pageKeys,
                               NameReadings* readings)
    : file_(std::move(file)), reader_(OpenedReader(file_)), records_(pageKeys, readings) {}

// unique_ptr needs the complete LineReader to delete it, which the header only declares.
DataFileSearch::~DataFileSearch() = default;

bool DataFileSearch::FoldMore(std::size_t count) {
    // Without the zero test, --count would wrap to the largest size_t and read on.
    if (Folded() || count == 0) {
        return true;
    }
    bool more;
    try {
        more = reader_->ForLinesWhile([&](std::string_view line) {
            records_.Add(line);
            return --count > 0;
        });
    } catch (const std::system_error& cause) {
        ThrowInOutError(file_, cause);
    }
    if (more) {
        return true;
    }
    if (reader_->ChangedSinceOpened()) {
        records_.clear();
        reader_ = OpenedReader(file_);
        return false;
    }
    reader_.reset();
    return true;
}

}  // namespace kanadex
