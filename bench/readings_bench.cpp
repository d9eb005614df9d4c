#include "main_window/key_table.h"
#include "readings/name_readings.h"
#include "records/data_file_search.h"

#include "corpus.h"
#include "sizes.h"

#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

namespace kanadex {
namespace {

// Every key a page can list, in either key mode, as the search dialog is given them.
std::vector<std::string> EveryPageKey() {
    std::set<std::string> keys;
    for (const bool custom : {false, true}) {
        for (int tab = 0; tab < kTabCount; ++tab) {
            for (int column = 0; column < kColumnCount; ++column) {
                if (const std::optional<std::string> key = KeyFor(tab, column, custom)) {
                    keys.insert(*key);
                }
            }
        }
    }
    return {keys.begin(), keys.end()};
}

// The first complete search of a file with readings: every line read and folded, every name
// read with the dictionary (none read before, since a pass over a file keeps no reading beyond
// its own), then a query by sound. The dictionary is opened before, once, as the program does
// at its first use.
void BM_SearchWithReadings(benchmark::State& state) {
    const std::string& path = bench::CorpusFile(static_cast<std::size_t>(state.range(0)));
    NameReadings readings(ReadingGuesser::Open(kNameDictionary), nullptr);
    if (!readings.Guessing()) {
        state.SkipWithError("no dictionary: install mecab-ipadic-utf8");
        return;
    }
    const std::vector<std::string> keys = EveryPageKey();
    std::size_t hits = 0;
    for (auto _ : state) {
        DataFileSearch search(path, keys, &readings);
        while (!search.Folded()) {
            (void)search.FoldMore(DataFileSearch::kAllLines);
        }
        hits = search.records().Find(u"かとう").size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

BENCHMARK(BM_SearchWithReadings)
    ->Arg(100'000)
    ->Apply(bench::Timed);

}  // namespace
}  // namespace kanadex
