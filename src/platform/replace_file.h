#pragma once

#include "platform/file_content.h"
#include "platform/file_stamp.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace kanadex {

// Replaces the whole content of the file at path (file system encoding) so that after a failure
// or a crash it holds either its old content or the new one, never a mix: a temporary file in
// the same folder is written, flushed and renamed over it, and temporary files that ended
// processes of this machine left there are removed. A missing file is created; a link is written
// through (see ForeignLink); the permission bits, the owner and the group are kept. Where a new
// file cannot keep them, or the file has other hard links, or its folder takes no new file, or the
// file system refuses the rename, the file is written in place behind a copy of its old content
// (WriteInPlace). A file whose mode has no write bit counts as
// read-only, for root too; anything but a regular file is refused (NotARegularFile). Once the
// new content has taken the file's name, the save has succeeded, whatever follows. Throws
// std::system_error carrying the errno of the cause.
//
// With unchangedSince, the stamp of the file as it was read, the new content takes the file's
// place only while the file still has that stamp: otherwise another program has written it since
// and FileChangedMeanwhile is thrown with the file unchanged. The access control list and the
// extended attributes go over to the new file; where they cannot, the file is written in place.
//
// Returns the stamp the file at path has right after the new content took its place, while that
// is still the file written, so that a caller may know it holds content without reading it back;
// the stamp of a missing file where that is not known (another program has already written or
// replaced it). Once the save has succeeded, the copies that earlier in-place writes left of the
// file go (RemoveCopiesOfEarlierWrites).
//
// A file that is not there yet is made with newFileMode, less the umask: a file that holds what
// another file of the user's holds takes that file's mode (NewFileModeFor), never a wider one.
FileStamp ReplaceFileAtomically(const std::string& path, const FileContent& content,
                                const std::optional<FileStamp>& unchangedSince = std::nullopt,
                                mode_t newFileMode = 0666);
FileStamp ReplaceFileAtomically(const std::string& path, std::string_view content,
                                const std::optional<FileStamp>& unchangedSince = std::nullopt,
                                mode_t newFileMode = 0666);

// The read and write bits of file, for a new file that holds its data; 0600 where file cannot be
// looked at.
mode_t NewFileModeFor(const std::string& file);

}  // namespace kanadex
