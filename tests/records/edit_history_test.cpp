/*
 * Runs undo and redo against real files in a temporary directory and compares the bytes on disk
 * after each move. A test writes a known file, makes an edit through Change or builds a step
 * directly, gives the step to Record, then calls Undo and, where it matters, Redo. Some tests put
 * other bytes in the file between those calls, to play a second program whose change must survive.
 * The FollowStep test touches no file: it alters a list in memory and compares tracked indices
 * with a full scan.
 */
#include "records/edit_history.h"

#include "records/record_line.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace kanadex {
namespace {

// Each line, the last one included, gets CR LF, and an empty list gives no bytes. Comparing this
// string with the file also catches a lost or altered line ending, which a comparison of loaded
// lines could miss.
std::string Bytes(const LineList& lines) {
    std::string bytes;
    for (const std::string_view line : lines) {
        bytes.append(line).append("\r\n");
    }
    return bytes;
}

// A change as the record commands make one: the whole file read, one line changed, saved.
enum class Kind { kAdd, kEdit, kDelete };

// An add may use an index up to the line count, which appends; an edit or delete needs the index
// of an existing line. Nothing here checks that. A delete ignores the line argument.
EditStep Change(const std::string& file, Kind kind, std::size_t index, const std::string& line) {
    LineList lines;
    LoadAllLines(file, lines);
    EditStep step;
    switch (kind) {
        case Kind::kAdd:
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), line);
            // Built after the insert, because the step is described from a list that already holds
            // the new line at index.
            step = AddedStep(lines, index);
            break;
        case Kind::kEdit:
            // The old text is copied out before replace overwrites it, as the step needs both
            // texts.
            step = ReplacedStep(index, std::string(lines[index]), line);
            lines.replace(index, line);
            break;
        case Kind::kDelete:
            // Must come before the erase: afterwards index would name the following line, or lie
            // past the end.
            step = RemovedStep(lines, index);
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
            break;
    }
    SaveAllLines(file, lines);
    return step;
}

class EditHistoryTest : public ::testing::Test {
protected:
    std::string file() const { return dir.File("data.csv"); }

    // GoogleTest builds a new fixture for each test, so no file or step carries over between
    // tests. Tests that loop over cases reuse one fixture and call Clear themselves.
    test::TempDir dir;
    EditHistory history;
};

// Two lines share the key "a", so a line's row within its key differs from its index in the file:
// "a,B" has index 2 but row 1.
const LineList kFile = {"0,h", "a,A", "a,B", "b,C"};

TEST_F(EditHistoryTest, UndoAndRedoGiveBackTheFileByteForByte) {
    const struct {
        const char* what;
        Kind kind;
        std::size_t index;
        LineList after;
        // Empty for an add, whose undo leaves no line behind; otherwise the text that is back in
        // place.
        std::optional<std::string> lineLeftByUndo;
        std::string key;  // of the line undone, and its row among the lines of that key
        // Counts the lines of the same key above the index. For the add at the end, "a,A" and
        // "a,B" stand above index 4, so the row is 2.
        std::size_t row;
    } kCases[] = {
        {"add at the top",
         Kind::kAdd,
         0,
         {"a,N", "0,h", "a,A", "a,B", "b,C"},
         std::nullopt,
         "a",
         0},
        {"add inside", Kind::kAdd, 2, {"0,h", "a,A", "a,N", "a,B", "b,C"}, std::nullopt, "a", 1},
        {"add at the end",
         Kind::kAdd,
         4,
         {"0,h", "a,A", "a,B", "b,C", "a,N"},
         std::nullopt,
         "a",
         2},
        {"edit", Kind::kEdit, 2, {"0,h", "a,A", "a,N", "b,C"}, "a,B", "a", 1},
        {"delete the first", Kind::kDelete, 0, {"a,A", "a,B", "b,C"}, "0,h", "0", 0},
        {"delete the last", Kind::kDelete, 3, {"0,h", "a,A", "a,B"}, "b,C", "b", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        test::WriteBytes(file(), Bytes(kFile));
        // The previous case ends with its step redone and so undoable again. Left in place, it
        // would make the CanUndo check after this case's single undo fail.
        history.Clear();
        history.Record(Change(file(), c.kind, c.index, "a,N"));
        // Stops here if the edit itself went wrong, so that a later failure points to the history.
        ASSERT_EQ(test::ReadBytes(file()), Bytes(c.after));

        const auto undone = history.Undo(file());
        ASSERT_TRUE(undone);
        EXPECT_EQ(undone->index, c.index);
        EXPECT_EQ(undone->line, c.lineLeftByUndo);
        EXPECT_EQ(undone->key, c.key);
        EXPECT_EQ(undone->row, c.row);
        EXPECT_EQ(test::ReadBytes(file()), Bytes(kFile));
        EXPECT_FALSE(history.CanUndo());
        ASSERT_TRUE(history.CanRedo());

        ASSERT_TRUE(history.Redo(file()));
        EXPECT_EQ(test::ReadBytes(file()), Bytes(c.after));
        EXPECT_TRUE(history.CanUndo());
        EXPECT_FALSE(history.CanRedo());
    }
}

// Undo and redo tell the stamp their own write left, also where the file is written in place (a
// second hard link), so that the window takes no later write of another program for theirs.
TEST_F(EditHistoryTest, UndoAndRedoTellTheStampTheirWriteLeft) {
    ::setenv("XDG_CACHE_HOME", dir.File("cache").c_str(), 1);
    // The order matters: the link made in the second round stays, so a round without a link has to
    // run first.
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "written in place" : "replaced");
        test::WriteBytes(file(), Bytes(kFile));
        if (linked) {
            std::filesystem::create_hard_link(file(), dir.File("other name.csv"));
        }
        history.Clear();
        history.Record(Change(file(), Kind::kEdit, 1, "a,N"));
        // Undo goes first because it supplies the step that redo needs.
        for (const bool undo : {true, false}) {
            const auto place = undo ? history.Undo(file()) : history.Redo(file());
            ASSERT_TRUE(place);
            // Checked separately, since two stamps of a missing file could compare equal without
            // proving anything.
            EXPECT_TRUE(place->written.exists);
            EXPECT_EQ(place->written, StampOf(file()));
        }
    }
    ::unsetenv("XDG_CACHE_HOME");
}

TEST_F(EditHistoryTest, AnotherProgramsChangeAtTheStepsPlaceEndsTheHistoryAndWritesNothing) {
    const struct {
        const char* what;
        Kind kind;
        std::size_t index;
        LineList external;  // what another program made of the file after the change
        // True where the step's own line, its neighbour or the end of the file is not as the step
        // left it. A shifted line counts too: with "x" put on top, index 2 holds "a,A" instead of
        // "a,N", and undo does not go looking for it. In the last case "x" arrives at index 4,
        // away from the edit at index 1, so undo goes ahead.
        bool conflicts;
    } kCases[] = {
        {"added line changed", Kind::kAdd, 2, {"0,h", "a,A", "a,N2", "a,B", "b,C"}, true},
        {"added line gone", Kind::kAdd, 2, {"0,h", "a,A", "a,B", "b,C"}, true},
        {"line put above the added one",
         Kind::kAdd,
         2,
         {"0,h", "x", "a,A", "a,N", "a,B", "b,C"},
         true},
        {"edited line changed again", Kind::kEdit, 1, {"0,h", "a,M", "a,B", "b,C"}, true},
        {"neighbour above a deleted line changed", Kind::kDelete, 2, {"0,h", "a,Z", "b,C"}, true},
        {"neighbour below a deleted line changed", Kind::kDelete, 2, {"0,h", "a,A", "b,Z"}, true},
        {"line added after the deleted last one",
         Kind::kDelete,
         3,
         {"0,h", "a,A", "a,B", "x"},
         true},
        {"line added far below an edit", Kind::kEdit, 1, {"0,h", "a,N", "a,B", "b,C", "x"}, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        test::WriteBytes(file(), Bytes(kFile));
        history.Clear();
        // Changes nothing in the file. With this step underneath, a false CanUndo after the
        // conflict shows that the whole history went, not just the step that failed.
        history.Record(ReplacedStep(0, "0,h", "0,h"));  // an earlier step, to be dropped too
        history.Record(Change(file(), c.kind, c.index, "a,N"));
        test::WriteBytes(file(), Bytes(c.external));

        const auto undone = history.Undo(file());
        EXPECT_EQ(!undone, c.conflicts);
        if (c.conflicts) {
            EXPECT_EQ(test::ReadBytes(file()), Bytes(c.external));
            EXPECT_FALSE(history.CanUndo());
            EXPECT_FALSE(history.CanRedo());
        }
    }
}

TEST_F(EditHistoryTest, RedoChecksTheFileAsUndoDoes) {
    test::WriteBytes(file(), Bytes(kFile));
    history.Record(Change(file(), Kind::kDelete, 1, ""));
    ASSERT_TRUE(history.Undo(file()));
    // The step would delete "a,A" at index 1, but that line now reads differently, so redo must
    // refuse and keep the other program's text.
    const LineList external = {"0,h", "a,A2", "a,B", "b,C"};  // the line to delete again
    test::WriteBytes(file(), Bytes(external));
    EXPECT_FALSE(history.Redo(file()));
    EXPECT_EQ(test::ReadBytes(file()), Bytes(external));
    EXPECT_FALSE(history.CanRedo());
}

TEST_F(EditHistoryTest, KeepsTheLastHundredStepsAndForgetsUndoneStepsAtANewOne) {
    test::WriteBytes(file(), "");
    // Each line goes on top, so "a,100" ends up first and "a,0" last. The 101st step pushes out
    // the oldest, the add of "a,0", which is why that line remains after 100 undos.
    for (int i = 0; i < 101; ++i) {
        history.Record(Change(file(), Kind::kAdd, 0, "a," + std::to_string(i)));
    }
    int undone = 0;
    while (history.CanUndo()) {
        ASSERT_TRUE(history.Undo(file()));
        ++undone;
    }
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(test::ReadBytes(file()), "a,0\r\n");

    // Brings back "a,1" above "a,0" and leaves 99 undone steps. The edit recorded next must drop
    // them all.
    ASSERT_TRUE(history.Redo(file()));
    history.Record(Change(file(), Kind::kEdit, 0, "a,new"));
    EXPECT_FALSE(history.CanRedo());
}

// Lines added at once, as an import adds them: together, in runs and apart, at the top and the
// end, come back out in one undo and in again in one redo, byte for byte.
TEST_F(EditHistoryTest, StepOfSeveralAddedLinesIsTakenBackAndDoneAgainWhole) {
    const struct {
        const char* what;
        LineList after;
        // Ascending indices in the finished file, not in the one before the add. In the first case
        // "a,N2" is at 4 because "a,N1" above it is already counted.
        std::vector<std::size_t> positions;
    } kCases[] = {
        {"apart", {"0,h", "a,N1", "a,A", "a,B", "a,N2", "b,C"}, {1, 4}},
        {"in a run", {"0,h", "a,A", "a,N1", "a,N2", "a,N3", "a,B", "b,C"}, {2, 3, 4}},
        {"top and end", {"a,N1", "0,h", "a,A", "a,B", "b,C", "a,N2", "a,N3"}, {0, 5, 6}},
        {"run at the end", {"0,h", "a,A", "a,B", "b,C", "a,N1", "a,N2"}, {4, 5}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // The file starts with the lines already added, as the step is built from the finished
        // list and not through Change.
        test::WriteBytes(file(), Bytes(c.after));
        history.Clear();
        history.Record(AddedLinesStep(c.after, c.positions));
        ASSERT_TRUE(history.CanUndo());

        const auto undone = history.Undo(file());
        ASSERT_TRUE(undone);
        // A step of several lines reports the place of its first one.
        EXPECT_EQ(undone->index, c.positions.front());
        EXPECT_EQ(test::ReadBytes(file()), Bytes(kFile));

        const auto redone = history.Redo(file());
        ASSERT_TRUE(redone);
        EXPECT_EQ(redone->line, std::string(c.after[c.positions.front()]));
        EXPECT_EQ(test::ReadBytes(file()), Bytes(c.after));
    }
}

// Scans the whole list and returns ascending indices, which makes it the reference for FollowStep.
std::vector<std::size_t> IndicesOfKey(const LineList& lines, const std::string& key) {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (GetFieldView(lines[i], 1) == key) {
            indices.push_back(i);
        }
    }
    return indices;
}

// The lines of a key, followed through adds, edits and deletes of lines of that key and of
// others anywhere in the file, and through a step of several added lines, are where a look at
// every line finds them.
TEST(FollowStep, KeepsTheIndicesOfAKeyWhereTheyAreAfterTheStep) {
    // The fixed seed repeats the same sequence on each run, so a failing round named by the trace
    // can be reproduced.
    std::mt19937 random(11);
    const std::string keys[] = {"a", "b", "a,b", ""};
    const auto line = [&] { return keys[random() % 4] + "," + std::to_string(random() % 100); };
    LineList lines = {"a,1", "b,2", "a,3"};
    for (const char* const name : {"a", "b", "a,b"}) {
        const std::string key = name;
        // Scanned once per key; from then on only FollowStep changes these indices. The list
        // itself carries over from one key to the next.
        KeyedLines keyed{key, IndicesOfKey(lines, key)};
        for (int round = 0; round < 300; ++round) {
            SCOPED_TRACE("key " + key + " round " + std::to_string(round));
            const std::size_t at = lines.empty() ? 0 : random() % lines.size();
            EditStep step;
            // An empty list allows only an add, since the other steps need an existing line.
            switch (lines.empty() ? 0 : random() % 4) {
                case 0:
                    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line());
                    step = AddedStep(lines, at);
                    break;
                case 1:
                    step = ReplacedStep(at, std::string(lines[at]), line());
                    lines.replace(at, *step.after);
                    break;
                case 2:
                    step = RemovedStep(lines, at);
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
                case 3: {
                    // Inserting in ascending order keeps the first position valid when the second
                    // line goes in. With 5 lines and at = 4, the second position may be 7; the
                    // list then has 6 lines, so the line goes in at 6.
                    std::vector<std::size_t> positions = {at, at + 1 + random() % 3};
                    for (const std::size_t position : positions) {
                        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(
                                                         std::min(position, lines.size())),
                                     line());
                    }
                    // Brings the recorded position back to where the line really landed: 7 becomes
                    // 6 in a list of 7 lines.
                    positions.back() = std::min(positions.back(), lines.size() - 1);
                    step = AddedLinesStep(lines, positions);
                    break;
                }
            }
            FollowStep(keyed, step);
            // Stops at the first mismatch, because wrong indices would spoil the following rounds
            // as well.
            ASSERT_EQ(keyed.indices, IndicesOfKey(lines, key));
        }
    }
}

// The line at 1 still matches and only the one at 4 differs, so every line has to be checked
// before anything is written.
TEST_F(EditHistoryTest, StepOfSeveralLinesConflictsAsAWhole) {
    const LineList after = {"0,h", "a,N1", "a,A", "a,B", "a,N2", "b,C"};
    const LineList changed = {"0,h", "a,N1", "a,A", "a,B", "a,N2 changed", "b,C"};
    test::WriteBytes(file(), Bytes(changed));
    history.Record(AddedLinesStep(after, {1, 4}));
    EXPECT_FALSE(history.Undo(file()));
    EXPECT_EQ(test::ReadBytes(file()), Bytes(changed));  // not even the first line taken out
    EXPECT_FALSE(history.CanUndo());
}

}  // namespace
}  // namespace kanadex
