#include "records/data_file.h"
#include "records/data_file_search.h"
#include "records/record_line.h"
#include "search/search_dialog.h"

#include "corpus.h"
#include "sizes.h"
#include "search_queries.h"
#include "window_fixture.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kanadex {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// Every key the corpus files records under; the header lines' key is no page's.
std::vector<std::string> PageKeys(const LineList& lines) {
    std::set<std::string> keys;
    for (const std::string_view line : lines) {
        keys.insert(GetField(line, 1));
    }
    keys.erase("0");
    return {keys.begin(), keys.end()};
}

std::unique_ptr<DataFileSearch> Opened(const std::string& path) {
    LineList lines;
    LoadAllLines(path, lines);
    auto search = std::make_unique<DataFileSearch>(path, PageKeys(lines));
    while (!search->Folded()) {
        (void)search->FoldMore(DataFileSearch::kAllLines);
    }
    return search;
}

std::string FileBytes(const std::string& path) {
    std::string bytes(std::filesystem::file_size(path), '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t done = 0;
    for (ssize_t count; fd >= 0 && done < bytes.size() &&
                        (count = ::read(fd, bytes.data() + done, bytes.size() - done)) > 0;) {
        done += static_cast<std::size_t>(count);
    }
    ::close(fd);
    return bytes;
}

// The lines of bytes that hold needle, found with memmem, each line once: what any search of
// the file's bytes in memory does at the least.
std::size_t LinesHolding(std::string_view bytes, std::string_view needle) {
    std::size_t lines = 0;
    const char* from = bytes.data();
    const char* const end = from + bytes.size();
    while (const void* found = ::memmem(from, static_cast<std::size_t>(end - from), needle.data(),
                                        needle.size())) {
        ++lines;
        const auto* lineEnd = static_cast<const char*>(
            std::memchr(found, '\r', static_cast<std::size_t>(end - static_cast<const char*>(found))));
        if (lineEnd == nullptr) {
            break;
        }
        from = lineEnd + 1;
    }
    return lines;
}

// From the menu command until the query field takes keys: the file opened, its first records
// read and folded, the dialog shown. The dialog is closed untimed.
void BM_SearchOpen(benchmark::State& state) {
    const auto form =
        bench::OpenWindow(bench::CorpusFile(static_cast<std::size_t>(state.range(0))));
    SetSearchAnswer([&state](SearchDialog& dialog) {
        state.PauseTiming();
        dialog.reject();
    });
    for (auto _ : state) {
        form->SearchClick();
        state.ResumeTiming();
    }
    SetSearchAnswer({});
}

// The floor of opening: the file read once and searched once with memmem.
void BM_SearchOpenFloor(benchmark::State& state) {
    const std::string& path = bench::CorpusFile(static_cast<std::size_t>(state.range(0)));
    const auto block = std::make_unique_for_overwrite<char[]>(kBlockSize);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("cannot open the data file");
            break;
        }
        std::size_t lines = 0;
        for (ssize_t count; (count = ::read(fd, block.get(), kBlockSize)) > 0;) {
            lines += LinesHolding({block.get(), static_cast<std::size_t>(count)}, bench::kQueries[1].cp932);
        }
        ::close(fd);
        benchmark::DoNotOptimize(lines);
    }
}

// One keystroke in the open dialog: the query searched, the results and their count shown and
// the list painted. The field is emptied untimed before each round.
void BM_SearchKey(benchmark::State& state) {
    const auto form =
        bench::OpenWindow(bench::CorpusFile(static_cast<std::size_t>(state.range(0))));
    const QString query = QString::fromUtf16(bench::kQueries[state.range(1)].typed);
    int hits = 0;
    SetSearchAnswer([&](SearchDialog& dialog) {
        while (!dialog.Complete()) {
            QCoreApplication::processEvents();
        }
        for (auto _ : state) {
            state.PauseTiming();
            dialog.Query->clear();
            QCoreApplication::processEvents();
            state.ResumeTiming();
            dialog.Query->setText(query);
            dialog.repaint();
        }
        hits = dialog.Results->model()->rowCount();
        dialog.reject();
    });
    form->SearchClick();
    SetSearchAnswer({});
    state.counters["hits"] = hits;
}

// The floor of a keystroke: memmem over the file's bytes in memory.
void BM_SearchKeyFloor(benchmark::State& state) {
    const std::string bytes = FileBytes(bench::CorpusFile(static_cast<std::size_t>(state.range(0))));
    const std::string_view query = bench::kQueries[state.range(1)].cp932;
    std::size_t lines = 0;
    for (auto _ : state) {
        lines = LinesHolding(bytes, query);
        benchmark::DoNotOptimize(lines);
    }
    state.counters["hits"] = static_cast<double>(lines);
}

// One search over every record in memory, the query "カト", against the floor of reading the
// file; kept beside the keystrokes since earlier runs measured it so.
void BM_Search(benchmark::State& state) {
    const std::string& path = bench::CorpusFile(static_cast<std::size_t>(state.range(0)));
    // Opened once for all repetitions, as the dialog is for all keystrokes.
    static std::map<std::string, std::unique_ptr<DataFileSearch>> opened;
    auto& search = opened[path];
    if (!search) {
        search = Opened(path);
    }
    std::size_t hits = 0;
    for (auto _ : state) {
        const std::vector<SearchHit> found = search->records().Find(u"カト");
        hits = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["hits"] = static_cast<double>(hits);
}

void SizesAndQueries(benchmark::internal::Benchmark* benchmark) {
    for (const std::int64_t size : {10'000, 100'000, 1'000'000}) {
        for (std::int64_t query = 0; query < std::ssize(bench::kQueries); ++query) {
            benchmark->Args({size, query});
        }
    }
    benchmark->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK(BM_SearchOpen)->Apply(bench::Sizes);
BENCHMARK(BM_SearchOpenFloor)->Apply(bench::Sizes);
BENCHMARK(BM_SearchKey)->Apply(SizesAndQueries);
BENCHMARK(BM_SearchKeyFloor)->Apply(SizesAndQueries);
BENCHMARK(BM_Search)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Apply(bench::Timed);

}  // namespace

}  // namespace kanadex
