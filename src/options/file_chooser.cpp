#include "options/file_chooser.h"

#include <QFileInfo>

#include <utility>

namespace kanadex {

namespace {

FileChooserHandler& Handler() {
    static FileChooserHandler handler;
    return handler;
}

bool IsPattern(const QString& name) { return name.contains(u'*') || name.contains(u'?'); }

}  // namespace

FileChooser::FileChooser(QWidget* parent, const QString& pattern) : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog);
    // The one type entry shows its description alone; the pattern behind it is the name field's.
    setOption(QFileDialog::HideNameFilterDetails);
    setWindowTitle(QStringLiteral("ﾌｧｲﾙ選択"));
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::AnyFile);
    Narrow(pattern);
}

void FileChooser::accept() {
    const QStringList typed = selectedFiles();
    if (typed.size() == 1) {
        const QFileInfo named(typed.front());
        if (IsPattern(named.fileName())) {
            if (QFileInfo(named.path()).isDir()) {
                setDirectory(named.path());
            }
            Narrow(named.fileName());
            return;
        }
    }
    QFileDialog::accept();
}

void FileChooser::Narrow(const QString& pattern) {
    pattern_ = pattern;
    setNameFilter(QStringLiteral("指定ﾌｧｲﾙ (%1)").arg(pattern));
    selectFile(pattern);
}

std::optional<QString> ChooseFile(QWidget* parent, const QString& pattern) {
    if (Handler()) {
        return Handler()(pattern);
    }
    FileChooser chooser(parent, pattern);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return chooser.selectedFiles().front();
}

void SetFileChooserHandler(FileChooserHandler handler) { Handler() = std::move(handler); }

}  // namespace kanadex
