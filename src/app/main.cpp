#include "app/startup.h"
#include "main_window/tform1.h"
#include "platform/show_command.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The program takes no arguments; Qt is not handed them either.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    kanadex::SetUpApplication(app);

    kanadex::TForm1 form;
    form.setWindowState(kanadex::FirstWindowState(kanadex::StartupShowCommand()));
    form.show();
    return QApplication::exec();
}
