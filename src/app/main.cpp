#include "app/startup.h"
#include "main_window/tform1.h"
#include "platform/show_command.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The program reads no arguments of its own; Qt's standard ones (-platform, -display) work
    // as in any Qt program. A -style given there gives way to the window's own style.
    QApplication app(argc, argv);
    kanadex::SetUpApplication(app);

    kanadex::TForm1 form;
    form.setWindowState(kanadex::FirstWindowState(kanadex::StartupShowCommand()));
    form.show();
    return QApplication::exec();
}
