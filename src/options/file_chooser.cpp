/*
 * Asks for one file name to open or save, in Qt's own file dialog set up from a ChooserStart, and
 * returns the path or nothing. A name with a wildcard is taken as a new filter and keeps the
 * dialog open; another name goes on to Qt's handling. An installed handler answers in the dialog's
 * place.
 */
#include "options/file_chooser.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include <algorithm>
#include <utility>

namespace kanadex {

namespace {

FileChooserHandler& Handler() {
    static FileChooserHandler handler;
    return handler;
}

bool IsPattern(const QString& name) { return name.contains(u'*') || name.contains(u'?'); }

// The folders and the files that can be run. The file system model's own permission filters
// hide what has a permission rather than show it, so they cannot do this.
class ProgramsOnly : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // The row and parent are the source model's, so they are looked up there. Folders pass so that
    // the person can still move through them; with another kind of source model every row passes.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) {
            return true;
        }
        const QFileInfo file = files->fileInfo(files->index(row, 0, parent));
        return file.isDir() || file.isExecutable();
    }
};

}  // namespace

FileChooser::FileChooser(QWidget* parent, const ChooserStart& start) : QFileDialog(parent) {
    // The proxy model, the search for the tree view and the wildcard handling in accept need Qt's
    // own widgets.
    setOption(QFileDialog::DontUseNativeDialog);
    // The one type entry shows its description alone; the pattern behind it is the name field's.
    setOption(QFileDialog::HideNameFilterDetails);
    setWindowTitle(QStringLiteral("ﾌｧｲﾙ選択"));
    setAcceptMode(start.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Lets through names that do not exist, which wildcards and new files need; an open can return
    // one too.
    setFileMode(QFileDialog::AnyFile);
    if (start.save) {
        setOption(QFileDialog::DontConfirmOverwrite);
        setLabelText(QFileDialog::Accept, QStringLiteral("保存"));
    }
    if (!start.folder.isEmpty()) {
        setDirectory(start.folder);
    }
    if (start.programsOnly) {
        setProxyModel(new ProgramsOnly(this));
    }
    setViewMode(QFileDialog::Detail);
    // Found by the name Qt gives its detail list; without it the columns keep their defaults.
    if (auto* details = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* columns = details->header();
        columns->setStretchLastSection(false);
        columns->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < columns->count(); ++column) {
            columns->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }
    resize(std::max(width(), 720), std::max(height(), 420));
    Narrow(start.pattern);
    if (start.save) {
        // Has to follow Narrow, which puts the pattern in the name field.
        selectFile(start.saveName);
    }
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
    // Qt takes the filter from between the parentheses.
    setNameFilter(QStringLiteral("指定ﾌｧｲﾙ (%1)").arg(pattern));
    selectFile(pattern);
}

std::optional<QString> ChooseFile(QWidget* parent, const ChooserStart& start) {
    if (Handler()) {
        return Handler()(start);
    }
    FileChooser chooser(parent, start);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return chooser.selectedFiles().front();
}

void SetFileChooserHandler(FileChooserHandler handler) { Handler() = std::move(handler); }

}  // namespace kanadex
