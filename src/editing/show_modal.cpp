#include "editing/show_modal.h"

#include <utility>

namespace kanadex {

namespace {

TForm3Answer& Answer() {
    static TForm3Answer answer;
    return answer;
}

}  // namespace

int ShowModal(TForm3& dialog) {
    if (!Answer()) {
        return dialog.exec();
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    Answer()(dialog);
    return dialog.result();
}

void SetTForm3Answer(TForm3Answer answer) { Answer() = std::move(answer); }

}  // namespace kanadex
