// A model-based soak of the data file core: random sequences of the program's own changes (add,
// edit, delete, undo, redo, vCard import), page loads and reloads, and another process's writes
// of every kind a real one makes (append, in place, replace by rename, truncate, metadata only,
// a second hard link that makes the program's saves write in place), checked after every step
// against a plain model of the file: the file holds the model's lines, a page holds the file's
// lines of its key, a save tells the stamp it left, and no copy of an old content stays behind.
//   SOAK_SECONDS  how long to run; 60 unless set
//   SOAK_SEED     the first run's seed; one from the system unless set
// Prints the seed and the steps taken. A failing run is shrunk to a short sequence of steps
// that still fails, printed with the seed that reproduces it.
#include "contacts_core/contact_fields.h"
#include "contacts_core/identity_store.h"
#include "contacts_core/vcard_import.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "records/data_file.h"
#include "records/edit_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unicode/uloc.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace kanadex {
namespace {

namespace fs = std::filesystem;

enum class Kind {
    kAdd,
    kEdit,
    kDelete,
    kUndo,
    kRedo,
    kImport,
    kPage,
    kReload,
    kAppend,
    kInPlace,
    kRename,
    kTruncate,
    kMetadata,
    kLink,
};
constexpr int kKinds = 14;
constexpr const char* kKindNames[kKinds] = {"add",
                                            "edit",
                                            "delete",
                                            "undo",
                                            "redo",
                                            "import",
                                            "page",
                                            "reload",
                                            "other: append",
                                            "other: in place",
                                            "other: rename over",
                                            "other: truncate",
                                            "other: metadata",
                                            "other: hard link"};

// One step; a and b choose what it acts on, taken modulo what there is, so that a step means
// something whatever came before it, and a shrunk sequence still runs.
struct Step {
    Kind kind;
    std::uint32_t a;
    std::uint32_t b;
};

// Keys of a few tabs, in CP932: あ, か, and two groups.
const std::string kKeys[] = {"\x82\xa0", "\x82\xa9", "1", "2"};
const std::string kHeader = "0,x,Tel,Fax,Mail,\x8c\x67\x91\xd1,Memo";

class SoakFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void Check(bool holds, const std::string& what) {
    if (!holds) {
        throw SoakFailure(what);
    }
}

std::string FieldOne(const std::string& line) { return line.substr(0, line.find(',')); }

std::string Bytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}

std::vector<std::string> Lines(const LineList& list) { return {list.begin(), list.end()}; }

// Runs work in a process of its own, as another program would write the file.
void InAnotherProcess(const std::function<bool()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    Check(::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0,
          "the other process's write failed");
}

bool WriteWhole(int fd, const std::string& bytes) {
    try {
        WriteAll(fd, bytes);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// One run: a folder of its own, the data file, its model and the program's undo history.
class Run {
public:
    explicit Run(const fs::path& folder) : folder_(folder), file_((folder / "data.csv").string()) {
        fs::create_directories(folder_ / "cache");
        ::setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
        model_ = {kHeader, kKeys[0] + ",first,1,,,,", kKeys[2] + ",group,2,,,,"};
        WriteModel();
        page_ = kKeys[0];
    }

    ~Run() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    void Do(const Step& step) {
        switch (step.kind) {
            case Kind::kAdd:
                Add(step);
                break;
            case Kind::kEdit:
                Edit(step);
                break;
            case Kind::kDelete:
                Delete(step);
                break;
            case Kind::kUndo:
                UndoOrRedo(true);
                break;
            case Kind::kRedo:
                UndoOrRedo(false);
                break;
            case Kind::kImport:
                Import(step);
                break;
            case Kind::kPage:
                page_ = kKeys[step.a % std::size(kKeys)];
                break;
            case Kind::kReload: {
                LineList all;
                LoadAllLines(file_, all);
                Check(Lines(all) == model_, "a reload reads what the file holds");
                break;
            }
            case Kind::kAppend:
                Append(step);
                break;
            case Kind::kInPlace:
                OtherWrite(step, false);
                break;
            case Kind::kRename:
                OtherWrite(step, true);
                break;
            case Kind::kTruncate:
                Truncate(step);
                break;
            case Kind::kMetadata:
                Metadata(step);
                break;
            case Kind::kLink:
                Link();
                break;
        }
        CheckAll();
    }

private:
    std::string NewLine(std::uint32_t b) {
        const std::string number = std::to_string(++counter_);
        return kKeys[b % std::size(kKeys)] + ",N" + number + "," + number + ",,,,memo " + number;
    }

    // The program's own change, as a record command makes it: the whole file read, changed and
    // written back; the step goes to the history, and the watcher takes the stamp told.
    void Change(const std::function<std::optional<EditStep>(LineList&)>& change) {
        std::optional<EditStep> step;
        LineList lines;
        FileStamp written;
        KeyedLines keyed;
        const bool done = ChangeAllLines(
            file_, lines,
            [&](LineList& read) {
                step = change(read);
                return step.has_value();
            },
            written, keyed);
        Check(done == step.has_value(), "a change is written when it is made");
        if (!done) {
            return;
        }
        Own(written);
        undo_.push_back(model_before_);
        if (undo_.size() > EditHistory::kMaxSteps) {
            undo_.erase(undo_.begin());
        }
        redo_.clear();
        history_.Record(std::move(*step));
    }

    // What the program's own write left is the program's: the stamp it told is the file's.
    void Own(const FileStamp& written) {
        Check(written.exists && written == StampOf(file_), "a save tells the stamp it left");
        accepted_ = written;
    }

    void Add(const Step& s) {
        const std::string line = NewLine(s.b);
        const std::size_t at = s.a % (model_.size() + 1);
        model_before_ = model_;
        model_.insert(model_.begin() + static_cast<std::ptrdiff_t>(at), line);
        Change([&](LineList& read) {
            read.insert(read.begin() + static_cast<std::ptrdiff_t>(at), line);
            return AddedStep(read, at);
        });
    }

    void Edit(const Step& s) {
        if (model_.empty()) {
            return;
        }
        const std::size_t at = s.a % model_.size();
        const std::string line = model_[at] + " e" + std::to_string(++counter_);
        model_before_ = model_;
        model_[at] = line;
        Change([&](LineList& read) {
            EditStep step = ReplacedStep(at, std::string(read[at]), line);
            read.replace(at, line);
            return step;
        });
    }

    void Delete(const Step& s) {
        if (model_.empty()) {
            return;
        }
        const std::size_t at = s.a % model_.size();
        model_before_ = model_;
        model_.erase(model_.begin() + static_cast<std::ptrdiff_t>(at));
        Change([&](LineList& read) {
            EditStep step = RemovedStep(read, at);
            read.erase(read.begin() + static_cast<std::ptrdiff_t>(at));
            return step;
        });
    }

    // Nobody else has changed the file since the steps were made (another program's change
    // drops the history, as the window's reload does), so each is taken back or done again.
    void UndoOrRedo(bool undo) {
        std::vector<std::vector<std::string>>& from = undo ? undo_ : redo_;
        std::vector<std::vector<std::string>>& to = undo ? redo_ : undo_;
        Check(from.empty() == !(undo ? history_.CanUndo() : history_.CanRedo()),
              "the history has the steps the model has");
        if (from.empty()) {
            return;
        }
        const std::optional<StepPlace> place = undo ? history_.Undo(file_) : history_.Redo(file_);
        Check(place.has_value(), "a step nobody else touched is taken back or done again");
        Own(place->written);
        to.push_back(model_);
        model_ = from.back();
        from.pop_back();
    }

    void Import(const Step& s) {
        std::string cards;
        const std::uint32_t count = 1 + s.a % 3;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::string number = std::to_string(++counter_);
            cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:取込 " + number + "\r\nTEL:" + number +
                     "\r\nEND:VCARD\r\n";
        }
        const std::string vcf = (folder_ / "in.vcf").string();
        InAnotherProcess([&] {
            const int fd = ::open(vcf.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            return fd >= 0 && WriteWhole(fd, cards) && ::close(fd) == 0;
        });
        LineList lines;
        LoadAllLines(file_, lines);
        const ContactsHeader header = ContactsHeaderFrom(lines);
        const ImportPlan plan = PlanImport(ReadVCardFiles({vcf}), header, header.fields,
                                           kDefaultUnknownKey, false, lines);
        // The identities stay in memory: the soak checks the data file, not the program's state.
        IdentityStore identities;
        AddedLines added = ImportIntoFile(file_, plan, identities);
        fs::remove(vcf);
        Check(added.lines.size() == count, "every new card is added");
        // Where the lines go is the collation's business; the model asks that the file's lines
        // be its own in their order with the new ones among them.
        LineList after;
        LoadAllLines(file_, after);
        std::vector<std::string> rest;
        std::size_t next = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (next < added.positions.size() && added.positions[next] == i) {
                Check(std::string(after[i]) == added.lines[next], "an added line is the card's");
                ++next;
            } else {
                rest.emplace_back(after[i]);
            }
        }
        Check(next == added.lines.size() && rest == model_, "an import keeps every other line");
        Own(added.written);
        undo_.push_back(model_);
        if (undo_.size() > EditHistory::kMaxSteps) {
            undo_.erase(undo_.begin());
        }
        redo_.clear();
        model_ = Lines(after);
        history_.Record(std::move(added.step));
    }

    // Another program changed the content: the window reads the file again and drops the
    // history.
    void OtherChanged() {
        history_.Clear();
        undo_.clear();
        redo_.clear();
        accepted_ = StampOf(file_);
    }

    void Append(const Step& s) {
        const std::string line = NewLine(s.b);
        model_.push_back(line);
        InAnotherProcess([&] {
            const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND);
            return fd >= 0 && WriteWhole(fd, line + "\r\n") && ::close(fd) == 0;
        });
        OtherChanged();
    }

    // An editor's save: one line changed or gone, written over the file or renamed over it.
    void OtherWrite(const Step& s, bool renameOver) {
        if (!model_.empty() && s.b % 2 == 0) {
            model_.erase(model_.begin() + static_cast<std::ptrdiff_t>(s.a % model_.size()));
        } else if (!model_.empty()) {
            model_[s.a % model_.size()] += " x" + std::to_string(++counter_);
        } else {
            model_.push_back(NewLine(s.b));
        }
        const std::string bytes = Bytes(model_);
        const std::string temp = (folder_ / "editor.tmp").string();
        InAnotherProcess([&] {
            if (renameOver) {
                const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                return fd >= 0 && WriteWhole(fd, bytes) && ::close(fd) == 0 &&
                       ::rename(temp.c_str(), file_.c_str()) == 0;
            }
            const int fd = ::open(file_.c_str(), O_WRONLY | O_TRUNC);
            return fd >= 0 && WriteWhole(fd, bytes) && ::close(fd) == 0;
        });
        OtherChanged();
    }

    void Truncate(const Step& s) {
        model_.resize(s.a % (model_.size() + 1));
        const off_t size = static_cast<off_t>(Bytes(model_).size());
        InAnotherProcess([&] { return ::truncate(file_.c_str(), size) == 0; });
        OtherChanged();
    }

    // A backup or sync tool: the content stays, and so do the page and the history.
    void Metadata(const Step& s) {
        InAnotherProcess([&] {
            switch (s.a % 3) {
                case 0:
                    return ::chmod(file_.c_str(), s.b % 2 == 0 ? 0644 : 0600) == 0;
                case 1: {
                    const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
                    return ::utimensat(AT_FDCWD, file_.c_str(), times, 0) == 0;
                }
                default:
                    return ::setxattr(file_.c_str(), "user.soak", "1", 1, 0) == 0 ||
                           errno == ENOTSUP;
            }
        });
        Check(SameContent(StampOf(file_), accepted_), "a change of status alone is no change");
    }

    // A second name for the file makes the program's saves write it in place.
    void Link() {
        const std::string link = (folder_ / "second name.csv").string();
        InAnotherProcess([&] {
            return fs::exists(link) ? ::unlink(link.c_str()) == 0
                                    : ::link(file_.c_str(), link.c_str()) == 0;
        });
        Check(SameContent(StampOf(file_), accepted_), "a new name is no change");
    }

    void WriteModel() {
        const std::string bytes = Bytes(model_);
        InAnotherProcess([&] {
            const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            return fd >= 0 && WriteWhole(fd, bytes) && ::close(fd) == 0;
        });
        accepted_ = StampOf(file_);
    }

    // The file is the model, the page is the file's lines of its key, and every in-place write
    // has taken its copy away again.
    void CheckAll() {
        const FileDescriptor fd(OpenRegularFile(file_, O_RDONLY));
        Check(ReadAll(fd.get()) == Bytes(model_), "the file holds the model's lines");
        LineList page;
        LoadKeyLines(file_, page_, page);
        std::vector<std::string> expected;
        for (const std::string& line : model_) {
            if (FieldOne(line) == page_) {
                expected.push_back(line);
            }
        }
        Check(Lines(page) == expected, "the page holds the file's lines of its key");
        const fs::path copies = folder_ / "cache" / "kanadex";
        Check(!fs::exists(copies) || fs::is_empty(copies), "no copy stays behind");
    }

    fs::path folder_;
    std::string file_;
    std::vector<std::string> model_;
    std::vector<std::string> model_before_;
    std::vector<std::vector<std::string>> undo_;
    std::vector<std::vector<std::string>> redo_;
    EditHistory history_;
    FileStamp accepted_;
    std::string page_;
    std::uint64_t counter_ = 0;
};

// The steps of a run, drawn from its seed: the program's own work more often than another's.
std::vector<Step> StepsOf(std::uint64_t seed, std::size_t count) {
    std::mt19937_64 random(seed);
    constexpr int kWeights[kKinds] = {6, 5, 4, 4, 3, 2, 3, 2, 2, 2, 2, 1, 2, 1};
    std::discrete_distribution<int> kind(std::begin(kWeights), std::end(kWeights));
    std::vector<Step> steps;
    for (std::size_t i = 0; i < count; ++i) {
        steps.push_back({static_cast<Kind>(kind(random)), static_cast<std::uint32_t>(random()),
                         static_cast<std::uint32_t>(random())});
    }
    return steps;
}

// The failure of the steps, or nothing; done counts the steps that ran.
std::optional<std::string> Replay(const fs::path& folder, const std::vector<Step>& steps,
                                  std::size_t& done) {
    done = 0;
    try {
        Run run(folder);
        for (const Step& step : steps) {
            run.Do(step);
            ++done;
        }
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// Takes out as many steps as can go while the run still fails, halves first, then ones.
std::vector<Step> Shrink(const fs::path& folder, std::vector<Step> steps) {
    std::size_t done = 0;
    for (std::size_t chunk = steps.size() / 2; chunk >= 1; chunk /= 2) {
        for (std::size_t at = 0; at + chunk <= steps.size();) {
            std::vector<Step> fewer = steps;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(at),
                        fewer.begin() + static_cast<std::ptrdiff_t>(at + chunk));
            if (Replay(folder, fewer, done)) {
                steps = std::move(fewer);
            } else {
                at += chunk;
            }
        }
    }
    return steps;
}

int Soak() {
    UErrorCode error = U_ZERO_ERROR;
    uloc_setDefault("ja_JP", &error);
    const char* seconds = std::getenv("SOAK_SECONDS");
    const double limit = seconds != nullptr ? std::atof(seconds) : 60.0;
    const char* seedText = std::getenv("SOAK_SEED");
    const std::uint64_t seed =
        seedText != nullptr ? std::strtoull(seedText, nullptr, 10) : std::random_device{}();
    std::printf("soak: seed %llu, %.0f s\n", static_cast<unsigned long long>(seed), limit);
    std::fflush(stdout);
    const fs::path folder =
        fs::temp_directory_path() / ("kanadex-soak-" + std::to_string(::getpid()));
    constexpr std::size_t kStepsPerRun = 300;
    const auto start = std::chrono::steady_clock::now();
    std::size_t steps = 0;
    std::uint64_t run = 0;
    do {
        const std::uint64_t runSeed = seed + run;
        const std::vector<Step> sequence = StepsOf(runSeed, kStepsPerRun);
        std::size_t done = 0;
        if (const std::optional<std::string> failure = Replay(folder, sequence, done)) {
            std::printf("soak: run with seed %llu failed at step %zu: %s\n",
                        static_cast<unsigned long long>(runSeed), done + 1, failure->c_str());
            const std::vector<Step> shrunk =
                Shrink(folder,
                       std::vector<Step>(sequence.begin(),
                                         sequence.begin() + static_cast<std::ptrdiff_t>(done + 1)));
            std::printf("soak: shrunk to %zu steps:\n", shrunk.size());
            for (const Step& step : shrunk) {
                std::printf("  %-20s a=%u b=%u\n", kKindNames[static_cast<int>(step.kind)], step.a,
                            step.b);
            }
            std::printf("soak: %s\n", Replay(folder, shrunk, done).value_or("(passes)").c_str());
            return 1;
        }
        steps += done;
        ++run;
    } while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
             limit);
    std::printf("soak: seed %llu, %zu steps in %llu runs, clean\n",
                static_cast<unsigned long long>(seed), steps, static_cast<unsigned long long>(run));
    return 0;
}

}  // namespace
}  // namespace kanadex

int main() { return kanadex::Soak(); }
