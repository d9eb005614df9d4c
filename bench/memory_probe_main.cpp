// Prints one figure in MB about the program's resident memory on the generated data files:
// "tab-change": how much the peak grows over the idle window's by one change of tab on the 1M
//   file, which keeps the page's lines and never the lines of other keys;
// "search": how much the peak grows by the search dialog opened on the 1M file and three keys
//   typed;
// "after-search": how much more is resident after that search has closed than before it;
// "open-10k": what is resident with the window freshly opened on the 10k file;
// "switch": what is resident after the window opened on the 1M file has switched to the 10k one.
#include "corpus.h"
#include "window_fixture.h"

#include "app/startup.h"
#include "search/search_dialog.h"
#include "settings/rw_ini.h"

#include <QApplication>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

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

double Megabytes(long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; }

void Search(kanadex::TForm1& form) {
    kanadex::SetSearchAnswer([](kanadex::SearchDialog& dialog) {
        while (!dialog.Complete()) {
            QCoreApplication::processEvents();
        }
        for (const char16_t* typed : {u"か", u"かと", u"0"}) {
            dialog.Query->setText(QString::fromUtf16(typed));
            dialog.repaint();
        }
        QCoreApplication::processEvents();
        dialog.reject();
    });
    form.SearchClick();
    kanadex::SetSearchAnswer({});
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    kanadex::SetUpApplication(app);
    const std::string_view operation = argc > 1 ? argv[1] : "";
    const std::string& small = kanadex::bench::CorpusFile(10'000);
    const std::string& large = kanadex::bench::CorpusFile(1'000'000);
    const auto form = kanadex::bench::OpenWindow(operation == "open-10k" ? small : large);
    QCoreApplication::processEvents();
    const long idle = StatusKilobytes("VmRSS");

    if (operation == "open-10k") {
        std::printf("%.1f\n", Megabytes(idle));
    } else if (operation == "switch") {
        kanadex::DataFiles[1] = small;
        form->smnu1Click();
        QCoreApplication::processEvents();
        std::printf("%.1f\n", Megabytes(StatusKilobytes("VmRSS")));
    } else if (operation == "after-search") {
        Search(*form);
        QCoreApplication::processEvents();
        std::printf("%.1f\n", Megabytes(StatusKilobytes("VmRSS") - idle));
    } else {
        // From here the peak counts anew.
        if (!(std::ofstream("/proc/self/clear_refs") << "5" << std::flush)) {
            std::fprintf(stderr, "cannot reset the peak resident memory\n");
            return 1;
        }
        if (operation == "search") {
            Search(*form);
        } else {
            kanadex::bench::ChangeTab(*form, kanadex::bench::kTypicalTab);
        }
        QCoreApplication::processEvents();
        std::printf("%.1f\n", Megabytes(StatusKilobytes("VmHWM") - idle));
    }
    return 0;
}
