/*
 * Passes each request to the handler set for it, or to Qt when that handler is empty; handlers are
 * process-wide and stay until set again.
 */
#include "options/outside_programs.h"

#include <QDesktopServices>
#include <QProcess>

#include <utility>

namespace kanadex {

namespace {

// Built on the first call, so it exists even for a setter that runs during static initialization.
ProgramStarter& Starter() {
    static ProgramStarter starter;
    return starter;
}

DesktopOpener& Opener() {
    static DesktopOpener opener;
    return opener;
}

}  // namespace

bool StartProgram(const QString& program, const QStringList& arguments) {
    if (Starter()) {
        return Starter()(program, arguments);
    }
    return QProcess::startDetached(program, arguments);
}

bool OpenWithDesktop(const QUrl& target) {
    if (Opener()) {
        return Opener()(target);
    }
    return QDesktopServices::openUrl(target);
}

void SetProgramStarter(ProgramStarter starter) { Starter() = std::move(starter); }

void SetDesktopOpener(DesktopOpener opener) { Opener() = std::move(opener); }

}  // namespace kanadex
