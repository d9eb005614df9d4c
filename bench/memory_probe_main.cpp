// Prints how many MB the peak resident memory grows over the idle program's by one change of
// tab on the largest data file: the page's lines are kept, the lines of other keys never are.
#include "corpus.h"
#include "window_fixture.h"

#include "app/startup.h"

#include <QApplication>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// A field of /proc/self/status in kB, such as "VmRSS" or "VmHWM".
long StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    kanadex::SetUpApplication(app);
    const auto form = kanadex::bench::OpenWindow(kanadex::bench::CorpusFile(1'000'000));
    QCoreApplication::processEvents();

    const long idle = StatusKilobytes("VmRSS");
    // From here the peak counts anew.
    if (!(std::ofstream("/proc/self/clear_refs") << "5" << std::flush)) {
        std::fprintf(stderr, "cannot reset the peak resident memory\n");
        return 1;
    }
    kanadex::bench::ChangeTab(*form, kanadex::bench::kTypicalTab);
    QCoreApplication::processEvents();
    const long peak = StatusKilobytes("VmHWM");
    std::printf("%.1f\n", static_cast<double>(peak - idle) / 1024.0);
    return 0;
}
