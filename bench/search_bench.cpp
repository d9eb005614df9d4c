#include "records/record_line.h"
#include "records/record_search.h"

#include "corpus.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kanadex {
namespace {

// Every key the corpus files records under; the header lines' key is no page's.
std::vector<std::string> PageKeys(const LineList& lines) {
    std::set<std::string> keys;
    for (const std::string_view line : lines) {
        keys.insert(GetField(line, 1));
    }
    keys.erase("0");
    return {keys.begin(), keys.end()};
}

std::unique_ptr<RecordSearch> Opened(const std::string& path) {
    LineList lines;
    LoadAllLines(path, lines);
    const std::vector<std::string> keys = PageKeys(lines);
    return std::make_unique<RecordSearch>(std::move(lines), keys);
}

// What opening the search dialog costs: the file read and every record folded.
void BM_SearchOpen(benchmark::State& state) {
    const std::string& path = bench::CorpusFile(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Opened(path));
    }
}

// One keystroke in the search dialog: the query searched over every record in memory. It is to
// cost at most 3 times the floor of reading the file, which keeps a keystroke at 100,000
// records within a frame.
void BM_Search(benchmark::State& state) {
    const std::string& path = bench::CorpusFile(static_cast<std::size_t>(state.range(0)));
    // Opened once for all repetitions, as the dialog is for all keystrokes.
    static std::map<std::string, std::unique_ptr<RecordSearch>> opened;
    auto& search = opened[path];
    if (!search) {
        search = Opened(path);
    }
    std::size_t hits = 0;
    for (auto _ : state) {
        const std::vector<SearchHit> found = search->Find(u"カト");
        hits = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["hits"] = static_cast<double>(hits);
}

BENCHMARK(BM_SearchOpen)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kanadex
