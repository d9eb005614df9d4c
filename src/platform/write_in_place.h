#pragma once

#include "platform/file_content.h"

#include <string>
#include <string_view>

namespace kanadex {

// Writes content over an existing regular file itself, for a file that a new file could not
// stand in for. A write cut short would leave a mix of old and new, so the old content is first
// copied to the user's cache folder, CacheFolder(); a failed write puts the old content back
// and the copy is removed once the file holds either whole. Throws std::system_error carrying
// the errno of the cause; when even putting the old content back fails, the copy stays.
void WriteInPlace(const std::string& path, const FileContent& content);

// $XDG_CACHE_HOME/kanadex, else ~/.cache/kanadex.
std::string CacheFolder();

}  // namespace kanadex
