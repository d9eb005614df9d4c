#include "platform/code_page.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace kanadex {
namespace {

// Filling the name list decodes every name under a key, one at a time.
void BM_DecodeNames(benchmark::State& state) {
    const std::vector<std::string> names(static_cast<std::size_t>(state.range(0)),
                                         "\x8e\x52\x93\x63 \x91\xbe\x98\x59");  // 山田 太郎
    for (auto _ : state) {
        for (const std::string& name : names) {
            benchmark::DoNotOptimize(Cp932ToUtf8(name));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_DecodeNames)->Arg(20'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kanadex
