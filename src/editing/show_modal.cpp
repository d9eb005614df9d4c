/*
 * Each dialog is shown through ShowAnsweredModal with one process-wide answer.
 */
#include "editing/show_modal.h"

#include "ui/answered_modal.h"

#include <utility>

namespace kanadex {

namespace {

// Built on first call, so static initialisers can use it.
TForm3Answer& Answer() {
    static TForm3Answer answer;
    return answer;
}

}  // namespace

int ShowModal(TForm3& dialog) { return ShowAnsweredModal(dialog, Answer()); }

void SetTForm3Answer(TForm3Answer answer) { Answer() = std::move(answer); }

}  // namespace kanadex
