#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace kanadex {

// Everything the program hands to other programs passes through these two, so that tests see
// what is handed over without starting anything.

// Starts program with these arguments, no shell between, and does not wait for it: it runs on
// after Kanadex ends. A program without "/" is looked up on the search path. Returns whether it
// started.
bool StartProgram(const QString& program, const QStringList& arguments);

// Asks the desktop to open a file or an address in the application the user has for it.
// Returns whether the desktop took the request.
bool OpenWithDesktop(const QUrl& target);

// Tests replace the real starters here; an empty function restores them.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
using DesktopOpener = std::function<bool(const QUrl& target)>;
void SetProgramStarter(ProgramStarter starter);
void SetDesktopOpener(DesktopOpener opener);

}  // namespace kanadex
