/*
 * Builds the text of an error message and shows it in a modal box over the window in front, or
 * passes it to a handler when one is set.
 */
#include "ui/error_box.h"

#include "records/data_file.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>

namespace kanadex {

namespace {

ErrorBoxHandler& Handler() {
    static ErrorBoxHandler handler;
    return handler;
}

}  // namespace

QString ErrorBoxText(std::string_view utf8Message) {
    QString text =
        QString::fromUtf8(utf8Message.data(), static_cast<qsizetype>(utf8Message.size()));
    // Letters, digits and the bytes of Japanese text lie above '.', so a full stop follows them;
    // after a final '.', '!' or ')' none is added.
    if (!utf8Message.empty() && static_cast<unsigned char>(utf8Message.back()) > '.') {
        text += u'.';
    }
    return text;
}

QString ErrorBoxText(const std::exception& error) {
    QString text = ErrorBoxText(error.what());
    // The file name is in the local encoding, unlike the UTF-8 message, so it is converted
    // separately and put on its own line.
    if (const auto* fileError = dynamic_cast<const EInOutError*>(&error);
        fileError != nullptr && !fileError->file().empty()) {
        text += u'\n' + QString::fromLocal8Bit(fileError->file());
    }
    return text;
}

QWidget* ErrorBoxOwner() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    // With no active window, any visible window without a parent serves.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->parentWidget() == nullptr) {
            return window;
        }
    }
    return nullptr;
}

void ShowErrorBox(const QString& text) {
    // An empty handler, the initial state, means the real box.
    if (Handler()) {
        Handler()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, ErrorBoxOwner());
    box.setTextFormat(Qt::PlainText);  // messages quote file names and data, never markup
    box.exec();
}

void SetErrorBoxHandler(ErrorBoxHandler handler) { Handler() = std::move(handler); }

}  // namespace kanadex
