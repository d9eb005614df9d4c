#include "records/edit_history.h"

#include "records/record_line.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kanadex {
namespace {

using Side = std::optional<std::string> EditStep::*;

std::optional<std::string> LineAt(const LineList& lines, std::size_t index) {
    return index < lines.size() ? std::optional(std::string(lines[index])) : std::nullopt;
}

// lines holding a line at index: the step's neighbours are the lines around it.
EditStep AroundLine(const LineList& lines, std::size_t index) {
    EditStep step;
    step.index = index;
    step.above = index > 0 ? LineAt(lines, index - 1) : std::nullopt;
    step.below = LineAt(lines, index + 1);
    return step;
}

// Whether lines show the step's side: its line at its place, or, for a side without a line, the
// same lines around the place.
bool Shows(const LineList& lines, const EditStep& step, Side side) {
    const std::size_t i = step.index;
    if (const auto& line = step.*side) {
        return i < lines.size() && lines[i] == *line;
    }
    if (i > lines.size()) {
        return false;
    }
    const bool aboveHolds = i == 0 ? !step.above : step.above && lines[i - 1] == *step.above;
    const bool belowHolds = i == lines.size() ? !step.below : step.below && lines[i] == *step.below;
    return aboveHolds && belowHolds;
}

void Put(LineList& lines, const EditStep& step, Side from, Side to) {
    const auto at = lines.begin() + static_cast<std::ptrdiff_t>(step.index);
    if (!(step.*to)) {
        lines.erase(at);
    } else if (!(step.*from)) {
        lines.insert(at, *(step.*to));
    } else {
        lines.replace(step.index, *(step.*to));
    }
}

}  // namespace

EditStep AddedStep(const LineList& lines, std::size_t index) {
    EditStep step = AroundLine(lines, index);
    step.after = std::string(lines.at(index));
    return step;
}

EditStep ReplacedStep(std::size_t index, std::string before, std::string after) {
    EditStep step;
    step.index = index;
    step.before = std::move(before);
    step.after = std::move(after);
    return step;
}

EditStep RemovedStep(const LineList& lines, std::size_t index) {
    EditStep step = AroundLine(lines, index);
    step.before = std::string(lines.at(index));
    return step;
}

void FollowStep(KeyedLines& keyed, const EditStep& step) {
    for (const EditStep& part : step.parts) {
        FollowStep(keyed, part);
    }
    if (!step.parts.empty()) {
        return;
    }
    std::vector<std::size_t>& indices = keyed.indices;
    auto at = std::lower_bound(indices.begin(), indices.end(), step.index);
    if (step.before && at != indices.end() && *at == step.index) {
        at = indices.erase(at);
    }
    // The lines after the place move up or down by the line added or taken out.
    if (step.before.has_value() != step.after.has_value()) {
        for (auto later = at; later != indices.end(); ++later) {
            *later = step.after ? *later + 1 : *later - 1;
        }
    }
    if (step.after && GetFieldView(*step.after, 1) == keyed.key) {
        indices.insert(at, step.index);
    }
}

EditStep AddedLinesStep(const LineList& lines, const std::vector<std::size_t>& positions) {
    EditStep step;
    step.index = positions.empty() ? 0 : positions.front();
    step.parts.resize(positions.size());
    // When a line was added, the lines added after it were not there yet: below it lay the next
    // line of the file that is not one of them, which is the one below the next added line when
    // that follows it at once.
    for (std::size_t k = positions.size(); k-- > 0;) {
        EditStep& part = step.parts[k];
        part = AroundLine(lines, positions[k]);
        part.after = std::string(lines.at(positions[k]));
        if (k + 1 < positions.size() && positions[k + 1] == positions[k] + 1) {
            part.below = step.parts[k + 1].below;
        }
    }
    return step;
}

void EditHistory::Record(EditStep step) {
    if (step.parts.empty() && step.before == step.after) {
        return;
    }
    undone_.clear();
    done_.push_back(std::move(step));
    if (done_.size() > kMaxSteps) {
        done_.pop_front();
    }
}

void EditHistory::Clear() {
    done_.clear();
    undone_.clear();
}

namespace {

// Moves the last step of from to to once the file has gone from its side fromSide to toSide.
std::optional<StepPlace> Move(const std::string& file, std::deque<EditStep>& from,
                              std::deque<EditStep>& to, Side fromSide, Side toSide,
                              EditHistory& history) {
    if (from.empty()) {
        throw std::logic_error("nothing to undo or redo");
    }
    const EditStep& step = from.back();
    LineList lines;
    FileStamp written;
    KeyedLines keyed;
    // The parts of a step of several lines are taken back last first, done again first first.
    std::vector<const EditStep*> parts;
    for (const EditStep& part : step.parts) {
        parts.push_back(&part);
    }
    if (parts.empty()) {
        parts.push_back(&step);
    } else if (fromSide == &EditStep::after) {
        std::reverse(parts.begin(), parts.end());
    }
    const bool changed = ChangeAllLines(
        file, lines,
        [&](LineList& read) {
            for (const EditStep* part : parts) {
                if (!Shows(read, *part, fromSide)) {
                    return false;
                }
                Put(read, *part, fromSide, toSide);
            }
            return true;
        },
        written, keyed);
    if (!changed) {
        history.Clear();
        return std::nullopt;
    }
    const EditStep& shown = step.parts.empty() ? step : step.parts.front();
    StepPlace place;
    place.written = written;
    place.index = shown.index;
    place.line = shown.*toSide;
    place.key = GetField(shown.before ? *shown.before : *shown.after, 1);
    for (std::size_t i = 0; i < shown.index; ++i) {
        place.row += GetFieldView(lines[i], 1) == place.key ? 1 : 0;
    }
    to.push_back(std::move(from.back()));
    from.pop_back();
    return place;
}

}  // namespace

std::optional<StepPlace> EditHistory::Undo(const std::string& file) {
    return Move(file, done_, undone_, &EditStep::after, &EditStep::before, *this);
}

std::optional<StepPlace> EditHistory::Redo(const std::string& file) {
    return Move(file, undone_, done_, &EditStep::before, &EditStep::after, *this);
}

}  // namespace kanadex
