#pragma once

#include "platform/file_stamp.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <string>

namespace kanadex {

// Tells when the data file in use has been changed by someone else. It watches the file and its
// folder, so a file that an editor or a sync tool replaces by renaming a new one over it is
// followed as well as one written in place, and one that disappears is noticed when it comes
// back. Notices come in bursts while a file is written; the file is looked at once they settle.
class DataFileWatcher : public QObject {
    Q_OBJECT

public:
    explicit DataFileWatcher(QObject* parent);

    // path in the file system's encoding. The file as it is now counts as seen.
    void Watch(const std::string& path);
    // The file as it is now is the program's own doing: its own saves change nothing on show.
    void Accept();

signals:
    // The file is there and differs from what was last seen or accepted.
    void changed();

private:
    void Check();
    void WatchPaths();

    QFileSystemWatcher watcher_;
    QTimer settle_;
    std::string path_;
    FileStamp seen_;
};

}  // namespace kanadex
