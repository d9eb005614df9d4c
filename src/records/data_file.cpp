#include "records/data_file.h"

#include "platform/backup_copy.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/line_reader.h"
#include "platform/replace_file.h"
#include "records/utf8_data_file.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace kanadex {
namespace {

// ENOENT means a missing file only when the folder that should hold it is there.
bool FolderOfFileExists(const std::string& file) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::error_code ignored;
    return folder.empty() || std::filesystem::is_directory(folder, ignored);
}

std::string MessageFor(const std::string& file, int error) {
    switch (error) {
        case ENOENT:
            // An empty name names no file at all; it only shows the bare number.
            if (file.empty()) {
                break;
            }
            return FolderOfFileExists(file) ? "ファイルが見つかりません" : "不正なファイル名です";
        case ENOTDIR:
            return "不正なファイル名です";
        case EMFILE:
        case ENFILE:
            return "オープンしたファイルが多すぎます";
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return "ファイルへのアクセスが拒否されました";
    }
    return "I/O エラー (" + std::to_string(error) + ")";
}

}  // namespace

void ThrowInOutError(const std::string& file, const std::system_error& cause) {
    const int error = cause.code().value();
    // A FIFO or a device has no message of the table that would say what is wrong.
    if (dynamic_cast<const NotARegularFile*>(&cause) != nullptr) {
        throw EInOutError(file + " は通常のファイルではありません", error, file);
    }
    // The cause lies in the cache folder, not in the data file that the table's messages name.
    if (const auto* cache = dynamic_cast<const CacheFolderUnusable*>(&cause)) {
        throw EInOutError(
            "書き込み前の内容の控えを置くフォルダ " + cache->folder() +
                " を使えないため、保存できません: " + MessageFor(cache->folder(), error),
            error, file);
    }
    if (const auto* kept = dynamic_cast<const OldContentInCopy*>(&cause)) {
        throw EInOutError(MessageFor(file, error) +
                              "。データファイルが壊れている可能性があります。" +
                              "書き込み前の内容の控えを " + kept->copy() + " に残しました",
                          error, file);
    }
    // Nothing is wrong with the file: another program is in the middle of writing it.
    if (dynamic_cast<const FileBeingWritten*>(&cause) != nullptr ||
        dynamic_cast<const FileChangedMeanwhile*>(&cause) != nullptr) {
        throw EInOutError(
            "ほかのプログラムがデータファイルに書き込んでいます。"
            "書き込みが終わってからやり直してください",
            error, file);
    }
    throw EInOutError(MessageFor(file, error), error, file);
}

namespace {

// Whether field 1, the text before the first comma or the whole line, is key, which holds no
// comma. This runs for every line of the file, so the byte after the key is looked at first, which
// tells most lines apart, and the key's few bytes are compared in a loop rather than by a call.
bool FieldOneIs(std::string_view line, std::string_view key) {
    if (line.size() > key.size() ? line[key.size()] != ',' : line.size() != key.size()) {
        return false;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (line[i] != key[i]) {
            return false;
        }
    }
    return true;
}

// A read that fails on the way keeps the lines read so far. A file written while it was read
// may have been read half old and half new, which fails too. onLine takes each line.
template <typename OnLine>
FileStamp ReadLines(const std::string& file, OnLine onLine) {
    try {
        LineReader reader(file);
        reader.ForEachLine(onLine);
        if (reader.ChangedSinceOpened()) {
            throw FileBeingWritten(file);
        }
        return reader.stamp();
    } catch (const std::system_error& cause) {
        ThrowInOutError(file, cause);
    }
}

// A large file is read in parts of about kPart bytes, each into a list of its own, by this
// thread and by a helper thread that takes the parts this one has not yet begun: where the
// machine has a core to spare, a page of a large file comes in about half the time one reading
// takes. This thread never waits for the helper to start (on a virtual machine, waking an idle
// core took longer than reading the file), only for a part the helper has begun.
constexpr std::uint64_t kPart = std::uint64_t{1} << 20;

// Where each part of the file that whole has open starts: the first at 0, each other where a
// line starts. One part alone for a file under two parts or a machine of one core.
std::vector<std::uint64_t> PartStarts(const LineReader& whole) {
    const auto size = static_cast<std::uint64_t>(whole.stamp().size);
    // Asked once: glibc reads a file of the kernel's for it.
    static const unsigned cores = std::thread::hardware_concurrency();
    std::vector<std::uint64_t> starts{0};
    if (cores < 2 || size < 2 * kPart) {
        return starts;
    }
    for (std::uint64_t offset = kPart; offset < size; offset += kPart) {
        const std::optional<std::uint64_t> start = whole.NextLineStart(offset);
        if (start && *start > starts.back()) {
            starts.push_back(*start);
        }
    }
    return starts;
}

// What the two threads share: how many parts there are, which is to be taken next and how many
// are finished. The helper holds it for as long as it runs, which may be after the reading has
// returned; it looks at nothing else before it has taken a part.
struct PartsTaken {
    explicit PartsTaken(std::size_t parts) : count(parts) {}
    const std::size_t count;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> finished{0};
};

// Takes parts in turn until none is left, reading each with readPart. The reading waits until
// every part is finished, so readPart and what it reads into live while a part is read.
template <typename ReadPart>
void TakeParts(PartsTaken& taken, const ReadPart* readPart) {
    for (std::size_t part; (part = taken.next.fetch_add(1)) < taken.count;) {
        (*readPart)(part);
        taken.finished.fetch_add(1, std::memory_order_release);
        taken.finished.notify_one();
    }
}

// As ReadLines, onLine(line, list) taking each line with the list of its part; the parts' lists
// are joined into lines in file order. A failure keeps nothing.
template <typename OnLine>
FileStamp ReadLinesInParts(const std::string& file, LineList& lines, OnLine onLine) {
    try {
        LineReader whole(file);
        const std::vector<std::uint64_t> starts = PartStarts(whole);
        const std::size_t parts = starts.size();
        std::vector<LineList> lists(parts);
        std::vector<char> stopped(parts, 0);
        std::vector<std::exception_ptr> failures(parts);
        const auto readPart = [&](std::size_t part) {
            try {
                LineReader reader(whole, starts[part],
                                  part + 1 < parts ? starts[part + 1] : LineReader::kToTheEnd);
                reader.ForEachLine([&](std::string_view line) { onLine(line, lists[part]); });
                stopped[part] = reader.StoppedAtFileStop();
            } catch (...) {
                failures[part] = std::current_exception();
            }
        };
        const auto taken = std::make_shared<PartsTaken>(parts);
        if (parts > 1) {
            try {
                std::thread([taken, read = &readPart] { TakeParts(*taken, read); }).detach();
            } catch (const std::system_error&) {
                // No thread to help: this one reads every part.
            }
        }
        TakeParts(*taken, &readPart);
        for (std::size_t finished; (finished = taken->finished.load(std::memory_order_acquire)) !=
                                   parts;) {
            taken->finished.wait(finished, std::memory_order_acquire);
        }
        for (std::size_t part = 0; part < parts; ++part) {
            if (failures[part]) {
                std::rethrow_exception(failures[part]);
            }
            lines.Append(std::move(lists[part]));
            // A Ctrl-Z ends the file: nothing after it counts.
            if (stopped[part]) {
                break;
            }
        }
        if (whole.ChangedSinceOpened()) {
            throw FileBeingWritten(file);
        }
        return whole.stamp();
    } catch (const std::system_error& cause) {
        lines.clear();
        ThrowInOutError(file, cause);
    }
}

// Splits a data file's bytes into lines straight in a list's memory: the bytes are read into the
// list's room, and a line that ends there in CR LF, as every line of a file the program wrote
// does, becomes a line of the list where it lies. Lines end where LineReader ends them; only
// those ended otherwise (a CR alone, the end of the file or a Ctrl-Z) are copied. onLine takes
// each line as it is added, while its bytes are in the processor's cache.
template <typename OnLine>
class LinesReadInPlace {
public:
    LinesReadInPlace(LineList& lines, OnLine& onLine) : lines_(lines), onLine_(onLine) {}

    void ReadAll(LineReader& reader) {
        for (;;) {
            const std::span<char> room = lines_.Room(unfinished_, kLeastRead);
            const std::size_t count =
                reader.ReadInto(room.data() + unfinished_,
                                std::min(room.size() - unfinished_, LineReader::kDefaultBlockSize));
            if (count == 0) {
                break;
            }
            TakeLines(room.data(), room.data() + unfinished_ + count);
        }
        if (unfinished_ > 0) {
            // The last line, and a CR that may end it; a line end at the very end starts no
            // further line.
            const std::span<char> room = lines_.Room(unfinished_, kLineEnd.size());
            const std::size_t length = unfinished_ - (room[unfinished_ - 1] == '\r' ? 1 : 0);
            std::memcpy(room.data() + length, kLineEnd.data(), kLineEnd.size());
            Take(std::string_view(room.data(), length));
        }
    }

private:
    // Reads that leave a chunk less room than this go to the next chunk.
    static constexpr std::size_t kLeastRead = std::size_t{16} << 10;
    static constexpr std::string_view kLineEnd = "\r\n";

    // The bytes from start to end lie at the start of the list's room.
    void TakeLines(const char* start, const char* const end) {
        const char* next = start + scanned_;
        for (;;) {
            const auto* const cr = static_cast<const char*>(
                std::memchr(next, '\r', static_cast<std::size_t>(end - next)));
            // A CR that ends the bytes read may have its LF in the next read.
            if (cr == nullptr || cr + 1 == end) {
                unfinished_ = static_cast<std::size_t>(end - start);
                scanned_ = static_cast<std::size_t>((cr == nullptr ? end : cr) - start);
                return;
            }
            if (cr[1] != '\n') {
                CopyLines(std::string_view(start, static_cast<std::size_t>(end - start)));
                return;
            }
            Take(std::string_view(start, static_cast<std::size_t>(cr - start)));
            start = cr + kLineEnd.size();
            next = start;
        }
    }

    void Take(std::string_view line) {
        lines_.TakeLineFromRoom(line);
        onLine_(line);
    }

    // A line ended by a CR alone needs one byte more than it has in the room, where the next
    // line begins: the bytes read go out of the list's way and their lines are copied into it.
    // What is left unfinished goes back into the room for the next read.
    void CopyLines(std::string_view bytes) {
        spilled_.assign(bytes);
        std::string_view rest = spilled_;
        for (std::size_t cr; (cr = rest.find('\r')) != std::string_view::npos &&
                             cr + 1 < rest.size();) {
            lines_.push_back(rest.substr(0, cr));
            onLine_(lines_.back());
            rest.remove_prefix(cr + (rest[cr + 1] == '\n' ? 2 : 1));
        }
        const std::span<char> room = lines_.Room(0, rest.size() + kLeastRead);
        std::memcpy(room.data(), rest.data(), rest.size());
        unfinished_ = rest.size();
        scanned_ = rest.size() - (rest.ends_with('\r') ? 1 : 0);
    }

    LineList& lines_;
    OnLine& onLine_;
    std::size_t unfinished_ = 0;  // bytes at the start of the room that are not yet a line
    std::size_t scanned_ = 0;     // of those, how many are known to end no line
    std::string spilled_;
};

// Every line of the file, as ReadLines reads them, into lines.
template <typename OnLine>
FileStamp ReadAllLines(const std::string& file, LineList& lines, OnLine onLine) {
    lines.clear();
    try {
        LineReader reader(file);
        LinesReadInPlace<OnLine>(lines, onLine).ReadAll(reader);
        if (reader.ChangedSinceOpened()) {
            throw FileBeingWritten(file);
        }
        return reader.stamp();
    } catch (const std::system_error& cause) {
        ThrowInOutError(file, cause);
    }
}

// Field 1 never holds a comma, so a key with one matches no line; the file is read all the same,
// so that it fails as any load does.
bool CanMatch(std::string_view key) { return key.find(',') == std::string_view::npos; }

// The lines, each followed by CR LF. A large file is never composed whole in memory, which for a
// file of 100 MB cost more than writing it: the runs of lines that lie in the list's memory one
// after another, as read, are written from there, and only short runs (a changed line, the end
// of a chunk) are gathered in a block first, so that the file takes few calls. The block stays
// for the next save.
class LinesContent : public FileContent {
public:
    explicit LinesContent(const LineList& lines) : lines_(lines) {}

    void WriteTo(int fd) const override {
        constexpr std::size_t kBlockSize = std::size_t{1} << 20;
        constexpr std::size_t kWrittenWhole = std::size_t{16} << 10;
        thread_local const auto block = std::make_unique_for_overwrite<char[]>(kBlockSize);
        std::size_t used = 0;
        const auto flush = [&] {
            WriteAll(fd, {block.get(), used});
            used = 0;
        };
        lines_.ForEachRunWithLineEnds([&](std::string_view run) {
            if (run.size() >= kWrittenWhole) {
                flush();
                WriteAll(fd, run);
                return;
            }
            if (kBlockSize - used < run.size()) {
                flush();
            }
            std::memcpy(block.get() + used, run.data(), run.size());
            used += run.size();
        });
        flush();
    }

    std::string Whole() const override {
        std::size_t size = 0;
        lines_.ForEachRunWithLineEnds([&](std::string_view run) { size += run.size(); });
        std::string content;
        content.reserve(size);
        lines_.ForEachRunWithLineEnds([&](std::string_view run) { content += run; });
        return content;
    }

private:
    const LineList& lines_;
};

// For a file other than the data file, whose name the message does not go without.
[[noreturn]] void ThrowNamedInOutError(const std::string& file, const std::system_error& cause) {
    if (dynamic_cast<const NotARegularFile*>(&cause) != nullptr) {
        ThrowInOutError(file, cause);
    }
    const int error = cause.code().value();
    throw WithFileName(file, EInOutError(MessageFor(file, error), error));
}


}  // namespace

EInOutError::EInOutError(const std::string& message, int errorCode, std::string file)
    : std::runtime_error(message), errorCode_(errorCode), file_(std::move(file)) {}

void LoadKeyLines(const std::string& file, std::string_view key, LineList& list) {
    list.clear();
    const bool keyCanMatch = CanMatch(key);
    ReadLinesInParts(file, list, [&](std::string_view line, LineList& into) {
        if (keyCanMatch && FieldOneIs(line, key)) {
            into.push_back(line);
        }
    });
}

FileStamp LoadKeyLines(const std::string& file, std::string_view key, LineList& list,
                       std::string_view otherKey, LineList& otherList) {
    list.clear();
    otherList.clear();
    const bool keyCanMatch = CanMatch(key);
    const bool otherCanMatch = CanMatch(otherKey);
    return ReadLines(file, [&](std::string_view line) {
        if (keyCanMatch && FieldOneIs(line, key)) {
            list.push_back(line);
        }
        if (otherCanMatch && FieldOneIs(line, otherKey)) {
            otherList.push_back(line);
        }
    });
}

FileStamp LoadAllLines(const std::string& file, LineList& list) {
    return ReadAllLines(file, list, [](std::string_view) {});
}

void SaveAllLines(const std::string& file, const LineList& list) {
    try {
        ReplaceFileAtomically(file, LinesContent(list));
    } catch (const std::system_error& cause) {
        ThrowInOutError(file, cause);
    }
}

EInOutError WithFileName(const std::string& file, const EInOutError& error) {
    return EInOutError(file + ": " + error.what(), error.errorCode());
}

std::string LoadFileBytes(const std::string& file) {
    try {
        const FileDescriptor fd(OpenRegularFile(file, O_RDONLY | O_CLOEXEC));
        return ReadAll(fd.get());
    } catch (const std::system_error& cause) {
        ThrowNamedInOutError(file, cause);
    }
}

void SaveFileBytes(const std::string& file, std::string_view bytes) {
    try {
        ReplaceFileAtomically(file, bytes);
    } catch (const std::system_error& cause) {
        ThrowNamedInOutError(file, cause);
    }
}

bool ChangeAllLines(const std::string& file, LineList& lines, const LineChange& change) {
    FileStamp written;
    KeyedLines keyed;
    return ChangeAllLines(file, lines, change, written, keyed);
}

bool ChangeAllLines(const std::string& file, LineList& lines, const LineChange& change,
                    FileStamp& written, KeyedLines& keyed) {
    written = {};
    const bool keyCanMatch = CanMatch(keyed.key);
    // Another program that keeps writing the file gets a few chances to finish first.
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        keyed.indices.clear();
        // A line's key is looked at while its bytes are at hand; looking again later would
        // bring every line of the file back from memory.
        const FileStamp read = ReadAllLines(file, lines, [&](std::string_view line) {
            if (keyCanMatch && FieldOneIs(line, keyed.key)) {
                keyed.indices.push_back(lines.size() - 1);
            }
        });
        // Lines written in Shift-JIS into a UTF-8 file would mix two encodings in one file.
        if (const Utf8Form form = Utf8FormOfLines(lines); form != Utf8Form::kNone) {
            throw EInOutError(Utf8FileMessage(file, form), EILSEQ);
        }
        if (!change(lines)) {
            return false;
        }
        try {
            written = ReplaceFileAtomically(file, LinesContent(lines), read);
            return true;
        } catch (const FileChangedMeanwhile& cause) {
            if (attempt == kAttempts) {
                ThrowInOutError(file, cause);
            }
        } catch (const std::system_error& cause) {
            ThrowInOutError(file, cause);
        }
    }
}

}  // namespace kanadex
