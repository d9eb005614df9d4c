#pragma once

#include "records/data_file.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kanadex {

// One confirmed change of a data file: the line at index was before and became after. A side
// without a line (before an add, after a delete) is known by the lines around its place.
struct EditStep {
    std::size_t index = 0;
    std::optional<std::string> before;
    std::optional<std::string> after;
    std::optional<std::string> above;  // the line before the place; none at the top of the file
    std::optional<std::string> below;  // the line after the place; none at the end of the file
    // A change of several lines at once, as an import makes: these steps in the order they were
    // done, taken back and done again together; the fields above are then unused.
    std::vector<EditStep> parts;
};

// lines: the file with the added line at index in it.
EditStep AddedStep(const LineList& lines, std::size_t index);
EditStep ReplacedStep(std::size_t index, std::string before, std::string after);
// lines: the file with the removed line at index still in it.
EditStep RemovedStep(const LineList& lines, std::size_t index);
// lines: the file with added lines at positions (ascending) in it, as if they had been added one
// by one from the first to the last.
EditStep AddedLinesStep(const LineList& lines, const std::vector<std::size_t>& positions);

// keyed, for lines as they were before step was made, made to tell them as they are after it.
void FollowStep(KeyedLines& keyed, const EditStep& step);

// Where an undo or redo acted, and the line it left there; none when it took a line out. key
// is field 1 of the line it acted on, and row the place among the lines of that key where it
// acted: the row of the name list that shows the change.
struct StepPlace {
    std::size_t index = 0;
    std::optional<std::string> line;
    std::string key;
    std::size_t row = 0;
    FileStamp written;  // as ChangeAllLines tells it
};

// The last confirmed changes of one data file, to take back and do again. Undo and redo read
// the file as it is now and act only when the step's result (or, for redo, what it started
// from) is still there byte for byte; another program's change that touches it ends the history.
class EditHistory {
public:
    static constexpr std::size_t kMaxSteps = 100;

    // A new step forgets the steps that were taken back; the oldest of more than kMaxSteps goes.
    // A step that changed nothing (an edit confirmed as it was) is none.
    void Record(EditStep step);
    bool CanUndo() const { return !done_.empty(); }
    bool CanRedo() const { return !undone_.empty(); }
    void Clear();

    // Call only when CanUndo() / CanRedo(). The file is saved crash-safe. When the file
    // conflicts, nothing is written, the history is dropped and the result is empty. A file
    // that cannot be read or written throws EInOutError and keeps the history as it was.
    std::optional<StepPlace> Undo(const std::string& file);
    std::optional<StepPlace> Redo(const std::string& file);

private:
    std::deque<EditStep> done_;
    std::deque<EditStep> undone_;
};

}  // namespace kanadex
