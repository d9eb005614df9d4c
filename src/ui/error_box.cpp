#include "ui/error_box.h"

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
    if (!utf8Message.empty() && static_cast<unsigned char>(utf8Message.back()) > '.') {
        text += u'.';
    }
    return text;
}

void ShowErrorBox(const QString& text) {
    if (Handler()) {
        Handler()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);  // messages quote file names and data, never markup
    box.exec();
}

void SetErrorBoxHandler(ErrorBoxHandler handler) { Handler() = std::move(handler); }

}  // namespace kanadex
