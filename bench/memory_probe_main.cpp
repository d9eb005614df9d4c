// Prints how many MB the peak resident memory grows over the idle program's by one operation on
// the largest data file. "tab-change": one change of tab, which keeps the page's lines and never
// the lines of other keys. "search": the search dialog opened and three keys typed.
#include "corpus.h"
#include "window_fixture.h"

#include "app/startup.h"
#include "search/search_dialog.h"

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
    const bool search = argc > 1 && std::string_view(argv[1]) == "search";
    const auto form = kanadex::bench::OpenWindow(kanadex::bench::CorpusFile(1'000'000));
    QCoreApplication::processEvents();

    const long idle = StatusKilobytes("VmRSS");
    // From here the peak counts anew.
    if (!(std::ofstream("/proc/self/clear_refs") << "5" << std::flush)) {
        std::fprintf(stderr, "cannot reset the peak resident memory\n");
        return 1;
    }
    if (search) {
        Search(*form);
    } else {
        kanadex::bench::ChangeTab(*form, kanadex::bench::kTypicalTab);
    }
    QCoreApplication::processEvents();
    const long peak = StatusKilobytes("VmHWM");
    std::printf("%.1f\n", static_cast<double>(peak - idle) / 1024.0);
    return 0;
}
