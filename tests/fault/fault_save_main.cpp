// Saves once, for a test that runs it with the fault shim preloaded, and prints "ok" or the
// message and error number of the failure.
//   kanadex_fault_save data <file> <lines>   SaveAllLines with the lines NewLines(<lines>)
//   kanadex_fault_save ini <file>            WriteIni, Left=7 and Path=vi among the keys
//   kanadex_fault_save utf8 <file>           ConvertToShiftJis
//   kanadex_fault_save bytes <file> <lines>  SaveFileBytes, as an export, with those lines
#include "fault/new_lines.h"
#include "records/data_file.h"
#include "records/utf8_data_file.h"
#include "settings/rw_ini.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    using namespace kanadex;
    if (argc < 3) {
        std::fputs("usage: kanadex_fault_save data|bytes <file> <lines> | ini|utf8 <file>\n",
                   stderr);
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
        } else if (what == "bytes" && argc == 4) {
            std::string bytes;
            for (const std::string_view line : test::NewLines(std::atoi(argv[3]))) {
                bytes.append(line).append("\r\n");
            }
            SaveFileBytes(file, bytes, 0600);
        } else if (what == "utf8") {
            ConvertToShiftJis(file);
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
