#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kanadex {

// $XDG_CACHE_HOME/kanadex, else ~/.cache/kanadex.
std::string CacheFolder();

// The old content of a file that is about to be written in place, kept in the cache folder while
// a write cut short could leave a mix of old and new. Its name tells which file it belongs to
// and the size and a checksum of the new content, so that a copy found later tells whether the
// file holds one of the two contents whole, and a copy under its name is always whole itself.
class BackupCopy {
public:
    // file: the path of the file to be written; content: what it is about to hold.
    BackupCopy(const std::string& file, std::string_view old, std::string_view content);
    BackupCopy(const BackupCopy&) = delete;
    BackupCopy& operator=(const BackupCopy&) = delete;

    const std::string& path() const { return path_; }
    // Once the file holds either content whole. A copy that cannot be removed stays, and the
    // next look at the file's copies removes it (see RemoveNeedlessCopies).
    void Remove();

private:
    std::string path_;
};

// The cache folder cannot be made or written, so no copy can be kept; the code is the cause's.
// An untrusted folder is another user's, or others may write it: what lies there is not used.
class CacheFolderUnusable : public std::system_error {
public:
    CacheFolderUnusable(const std::string& folder, int error, bool untrusted = false);
    const std::string& folder() const { return folder_; }
    bool untrusted() const { return untrusted_; }

private:
    std::string folder_;
    bool untrusted_;
};

// An in-place write failed, and so did putting the old content back: the copy holds it. The
// code is that of the write's failure.
class OldContentInCopy : public std::system_error {
public:
    OldContentInCopy(const std::string& copy, int error);
    const std::string& copy() const { return copy_; }

private:
    std::string copy_;
};

// A copy that an in-place write of the file left behind: the program ended during the write, or
// the copy could not be removed after it.
struct LeftoverCopy {
    std::string path;
    // The file holds the content from before or from after that write, whole; otherwise it may
    // be torn (or another program has written it since).
    bool fileIsWhole = false;
};

// The leftover copies of file, oldest first, of this process and of processes that have ended:
// another instance's copy is its own while it writes. None where the cache folder cannot be
// read, or is not the user's alone.
std::vector<LeftoverCopy> LeftoverCopies(const std::string& file);

// Removes the leftover copies of file that it does not need, since it holds one of the two
// contents whole, and the pieces of copies whose writing process has ended. Best effort.
void RemoveNeedlessCopies(const std::string& file);

// After a save of file has succeeded, no copy of an earlier write is its content any more: one
// put back would take the save away. Removes the copies and pieces of this process and of
// processes that have ended. Best effort.
void RemoveCopiesOfEarlierWrites(const std::string& file);

// Puts the copy's content back into file (crash-safe) and removes the copy. Throws
// std::system_error carrying the errno of the cause, with file and copy as they were.
void RestoreFromCopy(const std::string& file, const std::string& copy);

}  // namespace kanadex
