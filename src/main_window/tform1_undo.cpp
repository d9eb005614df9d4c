// Undo and redo of the record commands.
#include "main_window/tform1.h"

#include "main_window/data_file_watcher.h"
#include "main_window/page_state.h"
#include "settings/rw_ini.h"
#include "ui/error_box.h"

#include <algorithm>
#include <utility>

namespace kanadex {

bool TForm1::SaveChange(const std::function<std::optional<EditStep>(LineList&)>& change) {
    std::optional<EditStep> step;
    // allLines_ is read and changed anew; until it has been written it is not the file.
    savedStamp_ = {};
    savedPage_.key = CurrentKey;
    FileStamp stamp;
    const bool written = ChangeAllLines(
        DataFileNativePath(CurrentFile), allLines_,
        [&](LineList& read) {
            step = change(read);
            if (step) {
                FollowStep(savedPage_, *step);
            }
            return step.has_value();
        },
        stamp, savedPage_);
    if (!written) {
        return false;
    }
    // The stamp the write itself left: a write by another program since is still told.
    DataWatcher->Accept(stamp);
    savedStamp_ = stamp;
    History.Record(std::move(*step));
    UpdateUndoItems();
    return true;
}

void TForm1::mnuUndoClick() { UndoOrRedo(true); }
void TForm1::mnuRedoClick() { UndoOrRedo(false); }

// The page of the change is shown, with the line that the step put back or did again selected,
// or the record that took the place of a line it took out (the one before, at the end).
void TForm1::UndoOrRedo(bool undo) {
    if (undo ? !History.CanUndo() : !History.CanRedo()) {
        return;
    }
    const std::string file = DataFileNativePath(CurrentFile);
    const std::optional<StepPlace> place = undo ? History.Undo(file) : History.Redo(file);
    UpdateUndoItems();
    if (!place) {
        ShowErrorBox(undo ? QStringLiteral("データファイルがほかのプログラムで変更されたため、"
                                           "元に戻せません。")
                          : QStringLiteral("データファイルがほかのプログラムで変更されたため、"
                                           "やり直せません。"));
        return;
    }
    DataWatcher->Accept(place->written);
    if (place->key == CurrentKey) {
        FillNameList();
    } else if (!ShowPageOf(place->key)) {
        return;
    }
    if (ListBox2.empty()) {
        return;
    }
    const std::size_t row = std::min(place->row, ListBox2.size() - 1);
    if (place->line && ListBox2[row] != *place->line && SelectLine(*place->line)) {
        return;
    }
    SelectRow(row);
}

void TForm1::UpdateUndoItems() {
    mnuUndo->setEnabled(!Syncing() && History.CanUndo());
    mnuRedo->setEnabled(!Syncing() && History.CanRedo());
}

}  // namespace kanadex
