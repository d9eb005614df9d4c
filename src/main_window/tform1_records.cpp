// The record menu: add, edit and delete through the edit dialog.
#include "main_window/tform1.h"

#include "contacts_core/identity_store.h"

#include "editing/show_modal.h"
#include "editing/tform3.h"
#include "main_window/key_table.h"
#include "main_window/multi_row_tab_strip.h"
#include "main_window/page_state.h"
#include "readings/name_readings.h"
#include "records/data_file.h"
#include "records/line_order.h"
#include "records/record_line.h"
#include "settings/rw_ini.h"
#include "ui/cp932_text.h"
#include "ui/error_box.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace kanadex {

std::int32_t EditMode = 0;

namespace {

enum : std::int32_t { kAdd = 1, kEdit = 2, kDelete = kDeleteMode };

// The selected record's line as it was read for the page. Edit and delete look for these bytes
// in the file, since a line composed again from what the window shows differs from the stored
// one whenever the stored line is not in the form this program writes. A line that is not the
// selected row's record of the page's key is never acted on.
std::optional<std::string> SelectedLine(const TForm1& form) {
    const int row = form.ListBox1->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= form.ListBox2.size()) {
        return std::nullopt;
    }
    const std::string_view line = form.ListBox2[row];
    if (GetFieldView(line, 1) != CurrentKey || GetFieldView(line, 2) != form.ListBox1->name(row)) {
        return std::nullopt;
    }
    return std::string(line);
}

RecordDialogContent DialogContent(const TForm1& form) {
    RecordDialogContent content;
    content.mode = EditMode;
    // On a kana row the syllable names the page more precisely than the row's tab.
    content.pageName = CustomTabs || TabNo >= kFirstGroupTab ? form.TabControl1->tabText(TabNo)
                                                             : ShownText(CurrentKey);
    content.labels = {form.Label1->text(), form.Label2->text(), form.Label3->text(),
                      form.Label4->text(), form.Label5->text()};
    if (EditMode != kAdd) {
        content.name = form.ListBox1->name(form.ListBox1->currentRow());
        content.details = {form.Edit1->bytes(), form.Edit2->bytes(), form.Edit3->bytes(),
                           form.Edit4->bytes()};
        content.memoLines = form.Memo1->lines();
        NameReadings& readings = ProgramReadings();
        if (const std::optional<NameReading>& reading = readings.Of(content.name);
            reading && !reading->guessed) {
            content.typedReading = reading->text;
        }
        content.guessedReading = readings.Guess(content.name).value_or("");
    }
    return content;
}

// A reading typed in the dialog is kept before the record is saved: a save that fails then
// leaves a reading for a name, which does no harm, and never a record without its reading.
void KeepTypedReading(const TypedRecord& typed) {
    if (typed.readingTyped) {
        ProgramReadings().SetTyped(typed.name, typed.reading);
    }
}

// Runs the dialog in EditMode beside the main window; save does the command's work on OK while
// the dialog is still open, so that a save that fails keeps what was typed. Whether OK closed
// it; the dialog is gone when this returns, also when it returns by an error.
bool RunDialog(TForm1& form, RecordSave save) {
    TForm3 dialog(DialogContent(form), &form, std::move(save));
    dialog.move(form.x() + 20, form.y());
    return ShowModal(dialog) == mrOk;
}

std::string ComposedLine(const TypedRecord& typed) {
    return ComposeLine(CurrentKey, typed.name, typed.details[0], typed.details[1], typed.details[2],
                       typed.details[3], MemoFieldFromLines(typed.memoLines));
}

// The index of the first line equal to oldLine; none when another program has changed the file
// since the page was read and no line equals it any more.
std::optional<std::size_t> FindOldLine(const LineList& lines, const std::string& oldLine) {
    const auto found = std::find(lines.begin(), lines.end(), oldLine);
    if (found == lines.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - lines.begin());
}

}  // namespace

// Nothing is written; the page shows the file as it now is.
void TForm1::ShowRecordGone() {
    ShowErrorBox(
        QStringLiteral("選択した項目がデータファイルに見つかりません。"
                       "ほかのプログラムで変更された可能性があります。"));
    FillNameList();
}

// The main window shows what the file holds: the memo typed in the dialog reaches it only
// through the saved line.
void TForm1::mnuAddClick() {
    EditMode = kAdd;
    std::string newLine;
    const bool saved = RunDialog(*this, [&](const TypedRecord& typed) {
        KeepTypedReading(typed);
        newLine = ComposedLine(typed);
        // The whole file is read again at OK, so lines another program wrote meanwhile are kept.
        SaveChange([&newLine](LineList& lines) -> std::optional<EditStep> {
            const std::size_t at = InsertPosition(lines, newLine);
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), newLine);
            return AddedStep(lines, at);
        });
    });
    if (!saved) {
        return;
    }
    FillNameList();
    SelectLine(newLine);
}

void TForm1::mnuEditClick() {
    const std::optional<std::string> oldLine = SelectedLine(*this);
    if (!oldLine) {
        return;
    }
    // The dialog holds seven fields; what lies after a seventh comma would be lost.
    if (std::count(oldLine->begin(), oldLine->end(), ',') > 6) {
        ShowErrorBox(
            QStringLiteral("この項目は区切りのカンマが多すぎるため編集できません。"
                           "外部エディタで修正してください。"));
        return;
    }
    EditMode = kEdit;
    bool found = true;
    std::string newLine;
    const bool saved = RunDialog(*this, [&](const TypedRecord& typed) {
        KeepTypedReading(typed);
        newLine = ComposedLine(typed);
        found = SaveChange([&](LineList& lines) -> std::optional<EditStep> {
            const std::optional<std::size_t> at = FindOldLine(lines, *oldLine);
            if (!at) {
                return std::nullopt;
            }
            EditStep step = ReplacedStep(*at, std::string(lines[*at]), newLine);
            lines.replace(*at, newLine);
            return step;
        });
    });
    if (!saved) {
        return;
    }
    if (!found) {
        ShowRecordGone();
        return;
    }
    FillNameList();
    // The record's identity (its UID, the reading it came with) goes with it to its new line.
    const std::string file = DataFileNativePath(CurrentFile);
    IdentityStore identities = IdentityStore::Load(file);
    if (identities.Find(*oldLine) != nullptr) {
        identities.Move(*oldLine, newLine);
        identities.Save();
    }
}

void TForm1::mnuDeleteClick() {
    const std::optional<std::string> oldLine = SelectedLine(*this);
    if (!oldLine) {
        return;
    }
    EditMode = kDelete;
    bool found = true;
    const bool saved = RunDialog(*this, [&](const TypedRecord&) {
        found = SaveChange([&](LineList& lines) -> std::optional<EditStep> {
            const std::optional<std::size_t> at = FindOldLine(lines, *oldLine);
            if (!at) {
                return std::nullopt;
            }
            EditStep step = RemovedStep(lines, *at);
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at));
            return step;
        });
    });
    if (!saved) {
        return;
    }
    if (!found) {
        ShowRecordGone();
        return;
    }
    SelIndex = std::max(SelIndex - 1, 0);
    FillNameList();
}

}  // namespace kanadex
