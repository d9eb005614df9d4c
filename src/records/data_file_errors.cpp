#include "records/data_file.h"

#include "platform/backup_copy.h"
#include "platform/file_io.h"
#include "platform/replace_file.h"

#include <cerrno>
#include <filesystem>
#include <string>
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
        case EROFS:
            return "ファイルへのアクセスが拒否されました";
    }
    return "I/O エラー (" + std::to_string(error) + ")";
}

// Causes that the messages of the table would misname; they name the file themselves.
bool NamesTheFile(const std::system_error& cause) {
    return dynamic_cast<const NotARegularFile*>(&cause) != nullptr ||
           dynamic_cast<const ForeignLink*>(&cause) != nullptr || cause.code().value() == EISDIR;
}

// The message for a write that tore the file and could not put its old content back.
std::string TornMessage(const std::string& file, const OldContentInCopy& kept, const char* what) {
    return MessageFor(file, kept.code().value()) + "。" + what + "が壊れている可能性があります。" +
           "書き込み前の内容の控えを " + kept.copy() + " に残しました";
}

}  // namespace

EInOutError::EInOutError(const std::string& message, int errorCode, std::string file)
    : std::runtime_error(message), errorCode_(errorCode), file_(std::move(file)) {}

void ThrowInOutError(const std::string& file, const std::system_error& cause) {
    const int error = cause.code().value();
    // A FIFO or a device has no message of the table that would say what is wrong.
    if (dynamic_cast<const NotARegularFile*>(&cause) != nullptr) {
        throw EInOutError(file + " は通常のファイルではありません", error, file);
    }
    if (error == EISDIR) {
        throw EInOutError(file + " はファイルではなくフォルダです", error, file);
    }
    if (dynamic_cast<const ForeignLink*>(&cause) != nullptr) {
        throw EInOutError(file +
                              " は、だれでも書き込めるフォルダにほかのユーザーが置いた"
                              "シンボリックリンクのため、開きません",
                          error, file);
    }
    // The cause lies in the cache folder, not in the data file that the table's messages name.
    if (const auto* cache = dynamic_cast<const CacheFolderUnusable*>(&cause)) {
        throw EInOutError(
            "書き込み前の内容の控えを置くフォルダ " + cache->folder() +
                " を使えないため、保存できません: " +
                (cache->untrusted() ? std::string("ほかのユーザーのフォルダか、"
                                                  "ほかのユーザーも書き込めるフォルダです")
                                    : MessageFor(cache->folder(), error)),
            error, file);
    }
    if (const auto* kept = dynamic_cast<const OldContentInCopy*>(&cause)) {
        throw EInOutError(TornMessage(file, *kept, "データファイル"), error, file);
    }
    // Nothing is wrong with the file: another program is in the middle of writing it.
    if (dynamic_cast<const FileBeingWritten*>(&cause) != nullptr ||
        dynamic_cast<const FileChangedMeanwhile*>(&cause) != nullptr) {
        throw EInOutError(
            "ほかのプログラムがデータファイルに書き込んでいます。"
            "書き込みが終わってからやり直してください",
            error, file);
    }
    throw EInOutError(MessageFor(file, error), error, file);
}

// For a file other than the data file, whose name the message does not go without.
void ThrowNamedInOutError(const std::string& file, const std::system_error& cause) {
    if (NamesTheFile(cause)) {
        ThrowInOutError(file, cause);
    }
    const int error = cause.code().value();
    if (const auto* kept = dynamic_cast<const OldContentInCopy*>(&cause)) {
        throw WithFileName(file, EInOutError(TornMessage(file, *kept, "このファイル"), error));
    }
    if (dynamic_cast<const CacheFolderUnusable*>(&cause) != nullptr) {
        try {
            ThrowInOutError(file, cause);
        } catch (const EInOutError& named) {
            throw WithFileName(file, named);
        }
    }
    throw WithFileName(file, EInOutError(MessageFor(file, error), error));
}

EInOutError WithFileName(const std::string& file, const EInOutError& error) {
    return EInOutError(file + ": " + error.what(), error.errorCode());
}

}  // namespace kanadex
