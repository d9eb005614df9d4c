#include "records/data_file.h"

#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/line_reader.h"
#include "records/record_line.h"

#include <fcntl.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace kanadex {
namespace {

// A read that fails on the way keeps the lines read so far. A file written while it was read
// may have been read half old and half new, which fails too. onLine takes each line.
template <typename OnLine>
FileStamp ReadLines(const std::string& file, OnLine onLine) {
    try {
        LineReader reader(file);
        reader.ForEachLine(onLine);
        if (reader.ChangedSinceOpened()) {
            throw FileBeingWritten(file);
        }
        return reader.stamp();
    } catch (const std::system_error& cause) {
        ThrowInOutError(file, cause);
    }
}

// Field 1 never holds a comma, so a key with one matches no line; the file is read all the same,
// so that it fails as any load does.
bool CanMatch(std::string_view key) { return key.find(',') == std::string_view::npos; }

}  // namespace

void LoadKeyLines(const std::string& file, std::string_view key, LineList& list) {
    list.clear();
    const bool keyCanMatch = CanMatch(key);
    ReadLines(file, [&](std::string_view line) {
        if (keyCanMatch && FieldOneIs(line, key)) {
            list.push_back(line);
        }
    });
}

FileStamp LoadKeyLines(const std::string& file, std::string_view key, LineList& list,
                       std::string_view otherKey, LineList& otherList) {
    list.clear();
    otherList.clear();
    const bool keyCanMatch = CanMatch(key);
    const bool otherCanMatch = CanMatch(otherKey);
    return ReadLines(file, [&](std::string_view line) {
        if (keyCanMatch && FieldOneIs(line, key)) {
            list.push_back(line);
        }
        if (otherCanMatch && FieldOneIs(line, otherKey)) {
            otherList.push_back(line);
        }
    });
}

FileStamp LoadAllLines(const std::string& file, LineList& list) {
    list.clear();
    return ReadLines(file, [&](std::string_view line) { list.push_back(line); });
}

FileStamp LoadAllLines(const std::string& file, LineList& list, KeyedLines& keyed) {
    list.clear();
    keyed.indices.clear();
    const bool keyCanMatch = CanMatch(keyed.key);
    return ReadLines(file, [&](std::string_view line) {
        list.push_back(line);
        if (keyCanMatch && FieldOneIs(line, keyed.key)) {
            keyed.indices.push_back(list.size() - 1);
        }
    });
}

std::string LoadFileBytes(const std::string& file) {
    try {
        const FileDescriptor fd(OpenRegularFile(file, O_RDONLY | O_CLOEXEC));
        return ReadAll(fd.get());
    } catch (const std::system_error& cause) {
        ThrowNamedInOutError(file, cause);
    }
}

}  // namespace kanadex
