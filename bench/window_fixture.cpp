#include "window_fixture.h"

#include "main_window/multi_row_tab_strip.h"
#include "settings/rw_ini.h"
#include "ui/error_box.h"

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kanadex::bench {
namespace {

namespace fs = std::filesystem;

fs::path ScratchFolder() {
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() / "bench-scratch";
    fs::create_directories(folder);
    return folder;
}

}  // namespace

void WriteSettings(const std::string& iniPath, const std::string& dataFile) {
    std::ofstream ini(iniPath, std::ios::binary | std::ios::trunc);
    ini << "[Data]\r\nFile0=" << dataFile << "\r\nnum=0\r\n";
    if (!ini.flush()) {
        throw std::runtime_error("cannot write " + iniPath);
    }
}

std::unique_ptr<TForm1> OpenWindow(const std::string& dataFile) {
    const fs::path ini = ScratchFolder() / "kanadex.INI";
    WriteSettings(ini.string(), dataFile);
    SetSettingsLocation({ini.string(), ScratchFolder().string() + "/"});
    SetErrorBoxHandler([](const QString& text) { throw std::runtime_error(text.toStdString()); });
    // The benchmarks run no event loop, so what earlier windows and dialogs gave up with
    // deleteLater stays queued, and every later walk of Qt's posted events goes over all of it:
    // after the search's benchmarks a change of tab took 4.0 ms instead of 2.4. The program's
    // event loop deletes those objects as it goes, so they are deleted here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto form = std::make_unique<TForm1>();
    form->show();
    QCoreApplication::processEvents();
    return form;
}

void ChangeTab(TForm1& form, int tab) {
    form.TabControl1->setCurrentIndex(tab);
    form.TabControl1Change();
    form.ListBox1->repaint();
}

std::string ScratchCopy(const std::string& dataFile, const std::string& name) {
    const fs::path copy = ScratchFolder() / (name + ".csv");
    fs::copy_file(dataFile, copy, fs::copy_options::overwrite_existing);
    return copy.string();
}

}  // namespace kanadex::bench
