#pragma once

#include <QDialog>
#include <QLabel>
#include <QTimer>

namespace kanadex {

// The stage a sync started from the menu has come to, in a small window of its own over the
// main window, which goes on taking input. It offers no cancel: a sync stopped half-way would
// leave the server ahead of the data file until the next one.
class SyncProgress : public QDialog {
    Q_OBJECT

public:
    explicit SyncProgress(QWidget* parent);

    // Shows once the sync has taken a moment: a quick one would only flash it.
    void Begin();
    void ShowStage(const QString& stage);

    QLabel* Stage = nullptr;

private:
    QTimer showLater_;
};

}  // namespace kanadex
