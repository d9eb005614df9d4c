#pragma once

#include <Qt>

#include <functional>

namespace kanadex {

// Shows a dialog modally and returns its result. Where a test has given an answer, the dialog
// is shown modal all the same and the answer acts on it in place of a person.
template <typename Dialog>
int ShowAnsweredModal(Dialog& dialog, const std::function<void(Dialog&)>& answer) {
    if (!answer) {
        return dialog.exec();
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    answer(dialog);
    return dialog.result();
}

}  // namespace kanadex
