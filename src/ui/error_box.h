#pragma once

#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <string_view>

namespace kanadex {

// An error that ends the event it happens in and shows nothing.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// The message as the box shows it: a "." is added when the last byte sorts after "." (so every
// message ending in a Japanese character gets one, and one ending in ")" does not).
QString ErrorBoxText(std::string_view utf8Message);

// The text for an error that ended a handler: an error of a data file names the file on a
// second line, so that the user knows which one.
QString ErrorBoxText(const std::exception& error);

// The box: the application's name as caption, an error icon and one OK button. It stands over
// the window it is about (ErrorBoxOwner), not in the middle of the screen.
void ShowErrorBox(const QString& text);

// The open dialog, or else the active window, or else the program's visible main window.
QWidget* ErrorBoxOwner();

// Tests watch and answer the box through this; an empty handler restores the real box.
using ErrorBoxHandler = std::function<void(const QString& text)>;
void SetErrorBoxHandler(ErrorBoxHandler handler);

// Every window handler runs through here, so that no exception crosses Qt's event loop: an
// error ends the handler and reaches the box. Returns whether the handler ran to its end.
template <class Handler>
bool Guarded(Handler&& handler) {
    try {
        handler();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& error) {
        ShowErrorBox(ErrorBoxText(error));
        return false;
    }
}

}  // namespace kanadex
