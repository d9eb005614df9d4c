#include "main_window/data_file_watcher.h"

#include <QEvent>
#include <QString>

#include <filesystem>

namespace kanadex {

namespace {

// Long enough for an editor's truncate-and-write to end, short enough to show the new content
// well within half a second.
constexpr int kSettleMilliseconds = 100;
// A stat a second costs nothing and catches what no notice tells.
constexpr int kPollMilliseconds = 1000;

bool SameFile(const FileStamp& a, const FileStamp& b) {
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode;
}

QString Shown(const std::string& path) { return QString::fromLocal8Bit(path); }

// The file's folder, or the nearest folder above it that exists.
std::string NearestFolder(const std::string& file) {
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    if (folder.empty()) {
        return ".";
    }
    while (!StampOf(folder.string()).exists && folder.has_parent_path() &&
           folder != folder.parent_path()) {
        folder = folder.parent_path();
    }
    return folder.string();
}

}  // namespace

DataFileWatcher::DataFileWatcher(QWidget* window)
    : QObject(window), watcher_(this), settle_(this), poll_(this) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    poll_.setInterval(kPollMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] { Check(); });
    connect(&poll_, &QTimer::timeout, this, [this] { Check(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_,
            qOverload<>(&QTimer::start));
    window->installEventFilter(this);
}

bool DataFileWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        poll_.start();
    } else if (event->type() == QEvent::Hide) {
        poll_.stop();
    }
    return QObject::eventFilter(watched, event);
}

void DataFileWatcher::Watch(const std::string& path) {
    Unwatch();
    settle_.stop();
    path_ = path;
    seen_ = StampOf(path_);
    Arm();
}

void DataFileWatcher::Accept(const FileStamp& stamp) { seen_ = stamp; }

void DataFileWatcher::Unwatch() {
    if (const QStringList watched = watcher_.files() + watcher_.directories(); !watched.isEmpty()) {
        watcher_.removePaths(watched);
    }
    watchedFile_ = {};
    watchedFolder_.clear();
    watchedFolderStamp_ = {};
}

// A watch follows the file or folder it was set on, not the name: it is set anew whenever the
// name leads elsewhere, and a watch the system ended (its file removed) is set again.
void DataFileWatcher::Arm() {
    if (path_.empty()) {
        return;
    }
    const std::string folder = NearestFolder(path_);
    const FileStamp folderStamp = StampOf(folder);
    if (folder != watchedFolder_ || !SameFile(folderStamp, watchedFolderStamp_) ||
        !watcher_.directories().contains(Shown(folder))) {
        if (watcher_.directories().contains(Shown(watchedFolder_))) {
            watcher_.removePath(Shown(watchedFolder_));
        }
        watchedFolder_ = folder;
        watchedFolderStamp_ = folderStamp;
        if (folderStamp.exists) {
            watcher_.addPath(Shown(folder));
        }
    }
    const QString file = Shown(path_);
    const FileStamp fileStamp = StampOf(path_);
    if (!SameFile(fileStamp, watchedFile_) || !watcher_.files().contains(file)) {
        if (watcher_.files().contains(file)) {
            watcher_.removePath(file);
        }
        watchedFile_ = fileStamp;
        if (fileStamp.exists) {
            watcher_.addPath(file);
        }
    }
}

void DataFileWatcher::Check() {
    if (holds_ > 0) {
        return;
    }
    Arm();
    const FileStamp now = StampOf(path_);
    // A backup or sync tool that sets a mode or an attribute changes nothing on show.
    if (SameContent(now, seen_)) {
        return;
    }
    seen_ = now;
    // A file that is gone says nothing until it is back or the user acts on it.
    if (now.exists) {
        emit changed();
    }
}

}  // namespace kanadex
