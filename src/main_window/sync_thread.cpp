/*
 * Runs one sync on a worker thread and hands its result back to the thread that owns the object.
 * Start launches Run, which sends stages on as signals, blocks on the owner for a mass delete
 * question, and leaves either a result or an exception in outcome_. Ended then clears the thread
 * away and emits finished, after which the outcome can be taken.
 */
#include "main_window/sync_thread.h"

#include "readings/name_readings.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <utility>

namespace kanadex {

SyncThread::SyncThread(QObject* parent) : QObject(parent) {}

SyncThread::~SyncThread() {
    if (thread_ == nullptr) {
        return;
    }
    // Set before the wait, so that a question delivered from the loop below is refused without
    // calling confirmMassDelete.
    closing_ = true;
    disconnect(thread_, nullptr, this, nullptr);
    disconnect();
    // A question the sync sent before it saw closing_ is delivered here, and answered no.
    while (!thread_->wait(std::chrono::milliseconds(20))) {
        // The worker blocks until its queued question has run here, so a plain wait would never
        // end.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    delete thread_;
}

void SyncThread::Start(std::string dataFile, std::string password,
                       std::function<bool(const SyncReport&)> confirmMassDelete) {
    outcome_ = {};
    thread_ = QThread::create([this, dataFile = std::move(dataFile), password = std::move(password),
                               confirm = std::move(confirmMassDelete)]() mutable {
        Run(dataFile, std::move(password), confirm);
    });
    connect(thread_, &QThread::finished, this, &SyncThread::Ended);
    thread_->start();
}

void SyncThread::Run(const std::string& dataFile, std::string password,
                     const std::function<bool(const SyncReport&)>& confirmMassDelete) {
    try {
        // The window's readings are the window thread's own.
        const std::unique_ptr<NameReadings> readings = OpenProgramReadings();
        SyncRequest request;
        request.dataFile = dataFile;
        request.password = std::move(password);
        request.readings = readings.get();
        request.progress = [this](const std::string& stage) {
            emit progress(QString::fromStdString(stage));
        };
        request.confirmMassDelete = [this, &confirmMassDelete](const SyncReport& report) {
            bool yes = false;
            // The call returns only after the owner's thread has run the lambda, so capturing yes
            // by reference holds.
            QMetaObject::invokeMethod(
                this, [&] { yes = !closing_ && confirmMassDelete(report); },
                Qt::BlockingQueuedConnection);
            return yes;
        };
        outcome_.done = RunSync(request);
    } catch (...) {
        // An exception must not leave the thread function; it is kept for the owner to take.
        outcome_.failure = std::current_exception();
    }
}

void SyncThread::Ended() {
    thread_->wait();
    delete thread_;
    // Cleared before finished goes out, so that a slot already finds Running false and may call
    // Start again.
    thread_ = nullptr;
    emit finished();
}

}  // namespace kanadex
