#include "options/editor_command.h"

#include "options/outside_programs.h"
#include "platform/program_path.h"
#include "settings/rw_ini.h"

#include <QString>
#include <QUrl>

#include <string>

namespace kanadex {

namespace {

QString NativeText(std::string_view cp932Path) {
    return QString::fromStdString(NativePath(cp932Path));
}

}  // namespace

void StartEditor(std::string_view editorPath, std::string_view dataFile) {
    const QString file = QString::fromStdString(DataFileNativePath(dataFile));
    if (!editorPath.empty() && StartProgram(NativeText(editorPath), {file})) {
        return;
    }
    OpenWithDesktop(QUrl::fromLocalFile(file));
}

}  // namespace kanadex
