/*
 * One forward scan by whole characters finds where the file name and its extension begin, and the
 * three public functions cut the path at those offsets.
 */
#include "platform/path_parts.h"

namespace kanadex {
namespace {

struct Marks {
    std::string_view::size_type fileNameStart = 0;
    std::string_view::size_type extensionStart = std::string_view::npos;
};

Marks FindMarks(std::string_view path) {
    Marks marks;
    for (std::string_view::size_type i = 0; i < path.size(); ++i) {
        if (path[i] == '/') {
            marks.fileNameStart = i + 1;
            // A dot in a folder name starts no extension: in "/a.b/c" the mark set at 2 is dropped
            // at the slash at 4.
            marks.extensionStart = std::string_view::npos;
        } else if (path[i] == '.') {
            marks.extensionStart = i;
        } else if (IsCp932LeadByte(path[i])) {
            // After a lead byte that ends the path, i passes size() and the loop still stops.
            ++i;
        }
    }
    return marks;
}

}  // namespace

std::string FolderPart(std::string_view path) {
    return std::string(path.substr(0, FindMarks(path).fileNameStart));
}

std::string FileNamePart(std::string_view path) {
    return std::string(path.substr(FindMarks(path).fileNameStart));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    // With no extension the mark is npos, so substr keeps the whole path.
    std::string result(path.substr(0, FindMarks(path).extensionStart));
    result += ext;
    return result;
}

}  // namespace kanadex
