#pragma once

#include <string>
#include <string_view>

namespace kanadex {

// Replaces the whole content of the file at path (file system encoding) so that after a failure
// or a crash it holds either its old content or the new one, never a mix: a temporary file in
// the same folder is written, flushed and renamed over it. A missing file is created; a link is
// written through; the permission bits are kept. A file whose mode has no write bit counts as
// read-only, for root too. Throws std::system_error carrying the errno of the cause.
void ReplaceFileAtomically(const std::string& path, std::string_view content);

}  // namespace kanadex
