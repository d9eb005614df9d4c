// A program that reads its settings, loses its own file as a rebuild or an upgrade would
// replace it, and writes its settings again. Run by the settings location test.
#include "settings/rw_ini.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main() {
    try {
        kanadex::ReadIni();
        std::filesystem::remove(std::filesystem::read_symlink("/proc/self/exe"));
        kanadex::WinLeft = 123;
        kanadex::WriteIni();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
