/*
 * Puts a handler in front of Qt's current one that appends each message to a string, under a mutex
 * since threads may log at once, and then passes it on.
 */
#include "carddav/qt_messages.h"

#include <QString>
#include <QtGlobal>

#include <mutex>

namespace kanadex::test {
namespace {

std::mutex guard;
std::string messages;
QtMessageHandler shown = nullptr;

void Keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    {
        std::lock_guard lock(guard);
        messages += text.toStdString() + "\n";
    }
    shown(type, context, text);
}

}  // namespace

// Call it once: a second call would get Keep back as the earlier handler, and Keep would then call
// itself without end.
void CaptureQtMessages() { shown = qInstallMessageHandler(Keep); }

std::string QtMessages() {
    std::lock_guard lock(guard);
    return messages;
}

}  // namespace kanadex::test
