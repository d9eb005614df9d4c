#include "records/data_file.h"

#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/replace_file.h"
#include "records/utf8_data_file.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace kanadex {
namespace {

// The lines, each followed by CR LF. A large file is never composed whole in memory, which for a
// file of 100 MB cost more than writing it: the runs of lines that lie in the list's memory one
// after another, as read, are written from there, and only short runs (a changed line, the end
// of a chunk) are gathered in a block first, so that the file takes few calls. The block stays
// for the next save.
class LinesContent : public FileContent {
public:
    explicit LinesContent(const LineList& lines) : lines_(lines) {}

    void WriteTo(int fd) const override {
        constexpr std::size_t kBlockSize = std::size_t{1} << 20;
        constexpr std::size_t kWrittenWhole = std::size_t{16} << 10;
        thread_local const auto block = std::make_unique_for_overwrite<char[]>(kBlockSize);
        std::size_t used = 0;
        const auto flush = [&] {
            WriteAll(fd, {block.get(), used});
            used = 0;
        };
        lines_.ForEachRunWithLineEnds([&](std::string_view run) {
            if (run.size() >= kWrittenWhole) {
                flush();
                WriteAll(fd, run);
                return;
            }
            if (kBlockSize - used < run.size()) {
                flush();
            }
            std::memcpy(block.get() + used, run.data(), run.size());
            used += run.size();
        });
        flush();
    }

    std::string Whole() const override {
        std::size_t size = 0;
        lines_.ForEachRunWithLineEnds([&](std::string_view run) { size += run.size(); });
        std::string content;
        content.reserve(size);
        lines_.ForEachRunWithLineEnds([&](std::string_view run) { content += run; });
        return content;
    }

private:
    const LineList& lines_;
};

}  // namespace

void SaveAllLines(const std::string& file, const LineList& list) {
    try {
        ReplaceFileAtomically(file, LinesContent(list));
    } catch (const std::system_error& cause) {
        ThrowInOutError(file, cause);
    }
}

void SaveFileBytes(const std::string& file, std::string_view bytes, mode_t newFileMode) {
    try {
        ReplaceFileAtomically(file, bytes, std::nullopt, newFileMode);
    } catch (const std::system_error& cause) {
        ThrowNamedInOutError(file, cause);
    }
}

bool ChangeAllLines(const std::string& file, LineList& lines, const LineChange& change) {
    FileStamp written;
    KeyedLines keyed;
    return ChangeAllLines(file, lines, change, written, keyed);
}

bool ChangeAllLines(const std::string& file, LineList& lines, const LineChange& change,
                    FileStamp& written, KeyedLines& keyed) {
    written = {};
    // Another program that keeps writing the file gets a few chances to finish first.
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        const FileStamp read = LoadAllLines(file, lines, keyed);
        // Lines written in Shift-JIS into a UTF-8 file would mix two encodings in one file.
        if (const Utf8Form form = Utf8FormOfLines(lines); form != Utf8Form::kNone) {
            throw EInOutError(Utf8FileMessage(file, form), EILSEQ);
        }
        if (!change(lines)) {
            return false;
        }
        try {
            written = ReplaceFileAtomically(file, LinesContent(lines), read);
            return true;
        } catch (const FileChangedMeanwhile& cause) {
            if (attempt == kAttempts) {
                ThrowInOutError(file, cause);
            }
        } catch (const std::system_error& cause) {
            ThrowInOutError(file, cause);
        }
    }
}

}  // namespace kanadex
