/*
 * Puts a question, notice or password request in a modal box over the active window and blocks the
 * caller until it closes. Each function first looks in its own static slot for a handler; where
 * one is set, that handler is called instead and no box is built. The setters overwrite the slots,
 * so a handler stays in force until it is replaced.
 */
#include "ui/question_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <utility>

namespace kanadex {
namespace {

// Built on first use, so a setter called during static initialisation finds it ready; the
// reference lets the setter assign to it.
QuestionBoxHandler& Handler() {
    static QuestionBoxHandler handler;
    return handler;
}

NoticeHandler& Notices() {
    static NoticeHandler handler;
    return handler;
}

PasswordBoxHandler& Passwords() {
    static PasswordBoxHandler handler;
    return handler;
}

}  // namespace

bool AskYesNo(const QString& text) {
    if (Handler()) {
        return Handler()(text);
    }
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);  // the text quotes paths
    box.setDefaultButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("はい"));
    box.button(QMessageBox::No)->setText(QStringLiteral("いいえ"));
    // Escape or the close button counts as No and gives false.
    return box.exec() == QMessageBox::Yes;
}

void ShowNotice(const QString& text) {
    if (Notices()) {
        Notices()(text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<QString> AskPassword(const QString& text) {
    if (Passwords()) {
        return Passwords()(text);
    }
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setLabelText(text);
    box.setTextEchoMode(QLineEdit::Password);
    box.setOkButtonText(QStringLiteral("ＯＫ"));
    box.setCancelButtonText(QStringLiteral("ｷｬﾝｾﾙ"));
    // Accepting an empty line gives an empty string, not nullopt.
    if (box.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return box.textValue();
}

void SetQuestionBoxHandler(QuestionBoxHandler handler) { Handler() = std::move(handler); }

void SetNoticeHandler(NoticeHandler handler) { Notices() = std::move(handler); }

void SetPasswordBoxHandler(PasswordBoxHandler handler) { Passwords() = std::move(handler); }

}  // namespace kanadex
