#pragma once

#include <set>
#include <string>
#include <string_view>

namespace kanadex::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string File(std::string_view name) const;

private:
    std::string path_;
};

// Whole-file helpers for fixtures; they fail the test on error.
void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);

// The names of what a folder holds, to show that nothing was left behind.
std::set<std::string> FolderEntries(const std::string& folder);

}  // namespace kanadex::test
