#pragma once

#include "platform/file_stamp.h"

#include <string>
#include <string_view>

namespace kanadex {

// Writes content over an existing regular file itself, for a file that a new file could not
// stand in for. A write cut short would leave a mix of old and new, so the old content is first
// copied to the user's cache folder (BackupCopy); a failed write puts the old content back and
// the copy is removed once the file holds either whole. Throws std::system_error carrying the
// errno of the cause; when even putting the old content back fails, the copy stays.
// The file is written only while it is still the file that was checked, with the stamp
// expected: a link put in its place is not followed, another file or a change since is left
// alone (FileChangedMeanwhile). Returns the stamp the write left on the file, taken from the file
// written, so that a write by another program after it is not taken for this one.
FileStamp WriteInPlace(const std::string& path, std::string_view content,
                       const FileStamp& expected);

}  // namespace kanadex
