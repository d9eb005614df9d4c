/*
 * Asks the kernel for the running program's path and converts paths between stored CP932 and the
 * file system's UTF-8, refusing loss only on the way to storage.
 */
#include "platform/program_path.h"

#include "platform/code_page.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace kanadex {

std::string ProgramPath() {
    std::error_code error;
    // The error_code overload reports failure without throwing, so the caller gets the
    // runtime_error below.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw std::runtime_error("プログラム自身のパスが分かりません: " + error.message());
    }
    return self.native();
}

std::string NativePath(std::string_view cp932Path) { return Cp932ToUtf8(cp932Path); }

std::string Cp932Path(std::string_view nativePath) {
    Cp932Encoding encoded = Utf8ToCp932(nativePath);
    if (!encoded.unmappable.empty()) {
        throw std::runtime_error(std::string(nativePath) +
                                 " には Shift-JIS で表せない文字があります");
    }
    // A member of a local is not moved implicitly; without std::move the string would be copied.
    return std::move(encoded.bytes);
}

}  // namespace kanadex
