#include "records/line_order.h"

#include "corpus.h"

#include <benchmark/benchmark.h>

#include <string>

namespace kanadex {
namespace {

// The walk that adding a record makes: a name under さ goes about half way into the file, and
// every line before it is compared with it.
void BM_InsertPosition(benchmark::State& state) {
    LineList lines;
    LoadAllLines(bench::CorpusFile(static_cast<std::size_t>(state.range(0))), lines);
    const std::string newLine = bench::kTypicalKey + ",\x8d\xb2\x93\xa1 1,03-0000-1,,,,";  // 佐藤
    std::size_t at = 0;
    for (auto _ : state) {
        at = InsertPosition(lines, newLine);
        benchmark::DoNotOptimize(at);
    }
    state.counters["at"] = static_cast<double>(at);
}

BENCHMARK(BM_InsertPosition)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kanadex
