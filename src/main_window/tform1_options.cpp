#include "main_window/tform1.h"

#include "main_window/page_state.h"
#include "options/editor_command.h"
#include "options/tform2.h"
#include "settings/rw_ini.h"
#include "ui/cp932_text.h"

namespace kanadex {

// Changes reach the settings in memory only: the page in use is not loaded again, so the
// caption and CurrentFile stay until a data set is chosen, and the file is written at close.
void TForm1::pmnu0Click() {
    TForm2 form(this);
    form.move(x() + 20, y());
    const bool confirmed = form.exec() == QDialog::Accepted;
    // A link is saved by the link dialog's own OK, whatever becomes of the settings.
    FollowSyncLink();
    if (!confirmed) {
        return;
    }
    const std::array<QAction*, 4> entries = {smnu0, smnu1, smnu2, smnu3};
    for (int n = 0; n < 4; ++n) {
        entries[n]->setText(ShownText(DataNames[n]));
    }
}

void TForm1::pmnu2Click() { StartEditor(EditorPath, CurrentFile); }

}  // namespace kanadex
