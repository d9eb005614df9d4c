#pragma once

#include <benchmark/benchmark.h>

namespace kanadex::bench {

// Each benchmark takes both the wall time and the process's CPU time, that of all its threads:
// a ratio of CPU times stands where other work on the machine stretches the wall time.
inline void Timed(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

// The data files an operation is timed on: 10k, 100k and 1M records.
inline void Sizes(benchmark::internal::Benchmark* benchmark) {
    Timed(benchmark->Arg(10'000)->Arg(100'000)->Arg(1'000'000));
}

}  // namespace kanadex::bench
