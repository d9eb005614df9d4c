#include "records/data_file.h"

#include "platform/line_reader.h"
#include "platform/replace_file.h"

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <system_error>

namespace kanadex {
namespace {

// ENOENT means a missing file only when the folder that should hold it is there.
bool FolderOfFileExists(const std::string& file) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::error_code ignored;
    return folder.empty() || std::filesystem::is_directory(folder, ignored);
}

std::string MessageFor(const std::string& file, int error) {
    switch (error) {
        case ENOENT:
            // An empty name names no file at all; it only shows the bare number.
            if (file.empty()) {
                break;
            }
            return FolderOfFileExists(file) ? "ファイルが見つかりません" : "不正なファイル名です";
        case ENOTDIR:
            return "不正なファイル名です";
        case EMFILE:
        case ENFILE:
            return "オープンしたファイルが多すぎます";
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return "ファイルへのアクセスが拒否されました";
    }
    return "I/O エラー (" + std::to_string(error) + ")";
}

[[noreturn]] void ThrowInOutError(const std::string& file, const std::system_error& cause) {
    const int error = cause.code().value();
    throw EInOutError(MessageFor(file, error), error);
}

// Field 1 is the text before the first comma, or the whole line.
bool FieldOneIs(std::string_view line, std::string_view key) {
    return line.substr(0, line.find(',')) == key;
}

// A read that fails on the way keeps the lines read so far.
template <typename Keep>
void LoadLines(const std::string& file, LineList& list, Keep keep) {
    list.clear();
    try {
        LineReader reader(file);
        std::string_view line;
        while (reader.Next(line)) {
            if (keep(line)) {
                list.emplace_back(line);
            }
        }
    } catch (const std::system_error& cause) {
        ThrowInOutError(file, cause);
    }
}

}  // namespace

EInOutError::EInOutError(const std::string& message, int errorCode)
    : std::runtime_error(message), errorCode_(errorCode) {}

void LoadKeyLines(const std::string& file, std::string_view key, LineList& list) {
    LoadLines(file, list, [key](std::string_view line) { return FieldOneIs(line, key); });
}

void LoadAllLines(const std::string& file, LineList& list) {
    LoadLines(file, list, [](std::string_view) { return true; });
}

void SaveAllLines(const std::string& file, const LineList& list) {
    std::size_t size = 0;
    for (const std::string& line : list) {
        size += line.size() + 2;
    }
    std::string content;
    content.reserve(size);
    for (const std::string& line : list) {
        content += line;
        content += "\r\n";
    }
    try {
        ReplaceFileAtomically(file, content);
    } catch (const std::system_error& cause) {
        ThrowInOutError(file, cause);
    }
}

}  // namespace kanadex
