#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace kanadex::bench {

// Ends the application once the window it watches has been painted for the first time.
class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, so the paint that is on its way ends first.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace kanadex::bench
