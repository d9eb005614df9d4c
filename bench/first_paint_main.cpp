// Starts as the program does and ends after the first paint of the main window, so that a
// benchmark can time start-up as a whole process.
#include "first_paint.h"

#include "app/startup.h"
#include "main_window/tform1.h"
#include "platform/show_command.h"

#include <QApplication>

int main(int argc, char** argv) {
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    kanadex::SetUpApplication(app);

    kanadex::TForm1 form;
    form.setWindowState(kanadex::FirstWindowState(kanadex::StartupShowCommand()));
    kanadex::bench::QuitAfterFirstPaint quit;
    form.installEventFilter(&quit);
    form.show();
    return QApplication::exec();
}
