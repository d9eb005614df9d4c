#include "app/contacts_command.h"
#include "app/startup.h"
#include "app/sync_command.h"
#include "main_window/tform1.h"
#include "platform/show_command.h"
#include "ui/error_box.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The contact and sync commands run without a window, so without a display.
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    if (const std::optional<int> code =
            kanadex::RunSyncCommand(arguments, std::cin, std::cout, std::cerr)) {
        return *code;
    }
    if (const std::optional<int> code =
            kanadex::RunContactsCommand(arguments, std::cout, std::cerr)) {
        return *code;
    }

    // Qt's standard arguments (-platform, -display) work as in any Qt program. A -style given
    // there gives way to the window's own style.
    QApplication app(argc, argv);
    kanadex::SetUpApplication(app);

    kanadex::TForm1 form;
    form.setWindowState(kanadex::FirstWindowState(kanadex::StartupShowCommand()));
    form.show();
    // What is left once Qt took its own options are the files the program was opened with
    // (from the desktop, vCards): the window opens with their import.
    const std::vector<std::string> files(argv + std::min(argc, 1), argv + argc);
    if (!files.empty()) {
        QTimer::singleShot(0, &form, [&form, files] {
            kanadex::Guarded([&] { form.ImportVCardFiles(files); });
        });
    }
    return QApplication::exec();
}
