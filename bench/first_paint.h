#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdio>

namespace kanadex::bench {

// Ends the application once the window it watches has been painted for the first time, and
// says so on the standard output as soon as the paint is done: start-up ends there for the one
// who waits for the window, whatever the process's end costs after it.
class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, so the paint that is on its way ends first. The loop is left without
            // closing the window: quit() would close it, and the program's close (its settings
            // written and flushed) is no part of starting, nor has the bare window one.
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::fputs("painted\n", stdout);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace kanadex::bench
