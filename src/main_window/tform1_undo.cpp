// Undo and redo of the record commands.
#include "main_window/tform1.h"

#include "main_window/data_file_watcher.h"
#include "main_window/page_state.h"
#include "settings/rw_ini.h"
#include "ui/error_box.h"

#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace kanadex {

bool TForm1::SaveChange(const std::function<std::optional<EditStep>(LineList&)>& change) {
    std::optional<EditStep> step;
    LineList lines;
    const bool written =
        ChangeAllLines(DataFileNativePath(CurrentFile), lines, [&](LineList& read) {
            step = change(read);
            return step.has_value();
        });
    if (!written) {
        return false;
    }
    DataWatcher->Accept();
    History.Record(std::move(*step));
    UpdateUndoItems();
    return true;
}

void TForm1::mnuUndoClick() { UndoOrRedo(true); }
void TForm1::mnuRedoClick() { UndoOrRedo(false); }

// The page stays; the line that the step put back or did again is selected when it is listed
// there, and otherwise the selection keeps its place in the possibly shorter list.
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
    DataWatcher->Accept();
    FillNameList();
    const auto shown =
        place->line ? std::find(ListBox2.begin(), ListBox2.end(), *place->line) : ListBox2.end();
    if (shown != ListBox2.end()) {
        SelIndex = static_cast<std::int32_t>(shown - ListBox2.begin());
    } else {
        SelIndex = std::clamp(SelIndex, 0, std::max(static_cast<int>(ListBox2.size()) - 1, 0));
    }
    const QSignalBlocker quiet(ListBox1);  // selecting from the program is no click
    ListBox1->setCurrentRow(SelIndex);
    ShowDetail();
}

void TForm1::UpdateUndoItems() {
    mnuUndo->setEnabled(History.CanUndo());
    mnuRedo->setEnabled(History.CanRedo());
}

}  // namespace kanadex
