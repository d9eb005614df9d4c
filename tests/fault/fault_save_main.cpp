// Saves once, for a test that runs it with the fault shim preloaded, and prints "ok" or the
// message and error number of the failure.
//   kanadex_fault_save data <file> <lines>   SaveAllLines with the lines NewLines(<lines>)
//   kanadex_fault_save ini <file>            WriteIni, Left=7 and Path=vi among the keys
#include "fault/new_lines.h"
#include "records/data_file.h"
#include "settings/rw_ini.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    using namespace kanadex;
    if (argc < 3) {
        std::fputs("usage: kanadex_fault_save data <file> <lines> | ini <file>\n", stderr);
        return 2;
    }
    const std::string_view what = argv[1];
    const std::string file = argv[2];
    try {
        if (what == "data" && argc == 4) {
            SaveAllLines(file, test::NewLines(std::atoi(argv[3])));
        } else if (what == "ini") {
            SetSettingsLocation({file, "/"});
            WinLeft = 7;
            EditorPath = "vi";
            WriteIni();
        } else {
            return 2;
        }
        std::puts("ok");
    } catch (const EInOutError& e) {
        std::printf("%s\n", e.what());
    } catch (const ESettingsWriteError& e) {
        std::printf("%s\n", e.what());
    }
    return 0;
}
