#pragma once

#include "platform/file_stamp.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <string>

namespace kanadex {

// Tells when the data file in use has been changed by someone else. What the name leads to is
// told by the file's stamp: whenever the file or its folder is another one than the one watched
// (a file renamed over it, a symlink pointed elsewhere, a folder replaced or mounted again), the
// watches are set anew on what the name leads to now; while the folder is missing, the nearest
// folder that exists is watched, to see it come back. Notices come in bursts while a file is
// written; the file is looked at once they settle. A share's file changed from another machine
// sends no notice at all, so the file's stamp is also looked at once a second while the window
// is shown.
class DataFileWatcher : public QObject {
    Q_OBJECT

public:
    explicit DataFileWatcher(QWidget* window);

    // path in the file system's encoding. The file as it is now counts as seen.
    void Watch(const std::string& path);
    // The file as it was when it had stamp, as the program's own write left it, is the program's
    // own doing: its own saves change nothing on show, and a change since is still told. A
    // missing file's stamp, where what the write left is not known, has the file looked at anew.
    void Accept(const FileStamp& stamp);

    // While a hold lasts, nothing is told: a long command that writes the file itself tells
    // the watcher what it wrote. Once the last hold ends, the file is looked at again against
    // what was last seen or accepted.
    // Whether a hold lasts: a command is writing the file.
    bool Held() const { return holds_ > 0; }

    class Hold {
    public:
        explicit Hold(DataFileWatcher& watcher) : watcher_(watcher) { ++watcher_.holds_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() {
            if (--watcher_.holds_ == 0) {
                watcher_.settle_.start();
            }
        }

    private:
        DataFileWatcher& watcher_;
    };

signals:
    // The file is there and its content differs from what was last seen or accepted.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Check();
    void Arm();
    void Unwatch();

    QFileSystemWatcher watcher_;
    QTimer settle_;
    QTimer poll_;
    std::string path_;
    FileStamp seen_;
    FileStamp watchedFile_;
    std::string watchedFolder_;
    FileStamp watchedFolderStamp_;
    int holds_ = 0;
};

}  // namespace kanadex
