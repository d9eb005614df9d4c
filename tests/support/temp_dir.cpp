/*
 * Gives tests a folder of their own and plain helpers to fill it, read it back and list it. The
 * helpers take whole paths, which TempDir::File builds.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kanadex::test {

TempDir::TempDir() {
    // mkdtemp replaces the six X in place, so pattern itself becomes the folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "kanadex-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder";
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests take write and search rights away; give them back so that everything goes.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        // A folder gets its rights back before the iterator steps into it, so what lies below is
        // reached too.
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(std::string_view name) const { return path_ + "/" + std::string(name); }

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so an error that shows only then still reaches the check.
    out.close();
    EXPECT_TRUE(out.good()) << "cannot write " << path;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> FolderEntries(const std::string& folder) {
    std::set<std::string> names;
    // This overload throws when the folder cannot be opened, so an unreadable folder is not taken
    // for an empty one.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

}  // namespace kanadex::test
