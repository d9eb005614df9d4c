#include "main_window/data_file_watcher.h"

#include <QFileInfo>
#include <QString>

namespace kanadex {

namespace {

// Long enough for an editor's truncate-and-write to end, short enough to show the new content
// well within half a second.
constexpr int kSettleMilliseconds = 100;

}  // namespace

DataFileWatcher::DataFileWatcher(QObject* parent)
    : QObject(parent), watcher_(this), settle_(this) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] { Check(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_,
            qOverload<>(&QTimer::start));
}

void DataFileWatcher::Watch(const std::string& path) {
    if (const QStringList watched = watcher_.files() + watcher_.directories(); !watched.isEmpty()) {
        watcher_.removePaths(watched);
    }
    settle_.stop();
    path_ = path;
    seen_ = StampOf(path_);
    WatchPaths();
}

void DataFileWatcher::Accept() { seen_ = StampOf(path_); }

// A watch on the file ends when the file is removed or renamed over, so it is set anew each time.
void DataFileWatcher::WatchPaths() {
    if (path_.empty()) {
        return;
    }
    const QString file = QString::fromStdString(path_);
    const QString folder = QFileInfo(file).absolutePath();
    if (!watcher_.directories().contains(folder) && QFileInfo(folder).isDir()) {
        watcher_.addPath(folder);
    }
    if (!watcher_.files().contains(file) && QFileInfo::exists(file)) {
        watcher_.addPath(file);
    }
}

void DataFileWatcher::Check() {
    WatchPaths();
    const FileStamp now = StampOf(path_);
    if (now == seen_) {
        return;
    }
    seen_ = now;
    // A file that is gone says nothing until it is back or the user acts on it.
    if (now.exists) {
        emit changed();
    }
}

}  // namespace kanadex
