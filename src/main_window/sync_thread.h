#pragma once

#include "sync/sync_run.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QThread;

namespace kanadex {

// One sync of a data file on a thread of its own, where the CardDAV client waits in event loops
// of its own, so that the window's loop goes on turning. What the sync asks of the person (a
// mass delete) is asked on the thread that started it, while the sync waits.
class SyncThread : public QObject {
    Q_OBJECT

public:
    struct Outcome {
        std::optional<SyncDone> done;
        std::exception_ptr failure;  // what the sync threw
    };

    explicit SyncThread(QObject* parent = nullptr);
    // Waits for a sync still running; a question it asks meanwhile is answered no.
    ~SyncThread() override;

    void Start(std::string dataFile, std::string password,
               std::function<bool(const SyncReport&)> confirmMassDelete);
    bool Running() const { return thread_ != nullptr; }
    // The outcome of the sync that sent finished.
    Outcome TakeOutcome() { return std::move(outcome_); }

signals:
    // The stage the sync has come to, in words for the user.
    void progress(const QString& stage);
    // The sync has ended; its thread is gone.
    void finished();

private:
    void Run(const std::string& dataFile, std::string password,
             const std::function<bool(const SyncReport&)>& confirmMassDelete);
    void Ended();

    QThread* thread_ = nullptr;
    Outcome outcome_;
    std::atomic<bool> closing_{false};
};

}  // namespace kanadex
