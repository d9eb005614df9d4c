#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace kanadex {

// A question with "はい" and "いいえ", captioned with the application's name; true for "はい".
// "いいえ" is the default, so that a key pressed by chance changes nothing.
bool AskYesNo(const QString& text);

// A plain notice with an information icon and OK, captioned with the application's name.
void ShowNotice(const QString& text);

// A password asked for with text, typed without echo; none when the person cancels.
std::optional<QString> AskPassword(const QString& text);

// Tests watch and answer the question through this; an empty handler restores the real box.
using QuestionBoxHandler = std::function<bool(const QString& text)>;
void SetQuestionBoxHandler(QuestionBoxHandler handler);
// Tests watch the notices through this; an empty handler restores the real box.
using NoticeHandler = std::function<void(const QString& text)>;
void SetNoticeHandler(NoticeHandler handler);

// Tests answer the password box through this; an empty handler restores the real box.
using PasswordBoxHandler = std::function<std::optional<QString>(const QString& text)>;
void SetPasswordBoxHandler(PasswordBoxHandler handler);

}  // namespace kanadex
