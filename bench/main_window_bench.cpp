#include "corpus.h"
#include "sizes.h"
#include "window_fixture.h"

#include "main_window/key_table.h"
#include "main_window/page_state.h"

#include <benchmark/benchmark.h>

namespace kanadex {
namespace {

// A click on a tab: the file read for the key, the name list filled, the first record shown and
// the list painted. Each round starts from the first group's page, shown untimed, so that every
// round changes from one page to another as a user does.
void TabChange(benchmark::State& state, int tab, const std::string& key) {
    const auto form =
        bench::OpenWindow(bench::CorpusFile(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        bench::ChangeTab(*form, kFirstGroupTab);
        state.ResumeTiming();
        bench::ChangeTab(*form, tab);
    }
    if (CurrentKey != key) {
        state.SkipWithError("the tab lists another key");
    }
    state.counters["names"] = form->ListBox1->count();
}

void BM_TabChange(benchmark::State& state) {
    TabChange(state, bench::kTypicalTab, bench::kTypicalKey);
}

// The busiest key's page: 20,000 names at 100,000 records.
void BM_TabChange20k(benchmark::State& state) {
    TabChange(state, bench::kBusiestTab, bench::kBusiestKey);
}

BENCHMARK(BM_TabChange)->Apply(bench::Sizes);
BENCHMARK(BM_TabChange20k)
    ->Arg(100'000)
    ->Apply(bench::Timed);

}  // namespace
}  // namespace kanadex
