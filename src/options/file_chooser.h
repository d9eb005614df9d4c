#pragma once

#include <QFileDialog>
#include <QString>

#include <functional>
#include <optional>

namespace kanadex {

// Where the chooser starts and what it lists.
struct ChooserStart {
    QString pattern;            // in the name field, such as "*.csv"
    QString folder;             // the folder it opens in; empty for the working folder
    bool programsOnly = false;  // lists only the files that can be run (and the folders)
    // A file to write: the button says 保存 and the name field starts with saveName, while the
    // listing is narrowed by the pattern. Replacing a file is the caller's to ask about.
    bool save = false;
    QString saveName = {};
};

// The chooser of one file: Qt's own dialog rather than the desktop's, so that it behaves alike
// everywhere. Titled "ﾌｧｲﾙ選択", one file type "指定ﾌｧｲﾙ", a name field that starts with a
// pattern; the named file need not exist. A name holding "*" or "?" narrows the listing to the
// files it matches, where Qt's dialog would take it for a file name. The listing shows the
// details, with columns wide enough to read the size and the date.
class FileChooser : public QFileDialog {
    Q_OBJECT

public:
    FileChooser(QWidget* parent, const ChooserStart& start);

    // The pattern the listing is narrowed by.
    QString pattern() const { return pattern_; }

public slots:
    void accept() override;

private:
    void Narrow(const QString& pattern);

    QString pattern_;
};

// Runs the chooser; the chosen file's full path, or nothing when the user cancels.
std::optional<QString> ChooseFile(QWidget* parent, const ChooserStart& start);

// Tests answer the chooser here; an empty function restores the real one.
using FileChooserHandler = std::function<std::optional<QString>(const ChooserStart& start)>;
void SetFileChooserHandler(FileChooserHandler handler);

}  // namespace kanadex
