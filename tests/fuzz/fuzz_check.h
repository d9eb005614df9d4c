#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kanadex::fuzz {

// A broken rule aborts, which the fuzzer reports with its input and a replay fails on.
inline void Check(bool rule, const char* what) {
    if (!rule) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// A folder of this process for the files a target writes, removed when the process ends.
inline const std::string& ScratchFolder() {
    struct Folder {
        Folder() : path((std::filesystem::temp_directory_path() / "kanadex-fuzz-XXXXXX").string()) {
            Check(::mkdtemp(path.data()) != nullptr, "a scratch folder");
        }
        ~Folder() { std::filesystem::remove_all(path); }
        std::string path;
    };
    static const Folder folder;
    return folder.path;
}

}  // namespace kanadex::fuzz
