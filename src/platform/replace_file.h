#pragma once

#include "platform/file_content.h"

#include <string>
#include <string_view>

namespace kanadex {

// Replaces the whole content of the file at path (file system encoding) so that after a failure
// or a crash it holds either its old content or the new one, never a mix: a temporary file in
// the same folder is written, flushed and renamed over it, and temporary files that ended
// processes left there are removed. A missing file is created; a link is written through; the
// permission bits, the owner and the group are kept. Where a new file cannot keep them, or the
// file has other hard links, or its folder takes no new file, the file is written in place
// behind a copy of its old content (WriteInPlace). A file whose mode has no write bit counts as
// read-only, for root too; anything but a regular file is refused (NotARegularFile). Once the
// new content has taken the file's name, the save has succeeded, whatever follows. Throws
// std::system_error carrying the errno of the cause.
void ReplaceFileAtomically(const std::string& path, const FileContent& content);
void ReplaceFileAtomically(const std::string& path, std::string_view content);

}  // namespace kanadex
