#pragma once

#include <benchmark/benchmark.h>

namespace kanadex::bench {

// The data files an operation is timed on: 10k, 100k and 1M records. Both the wall time and the
// process's CPU time, that of all its threads, are taken: a ratio of CPU times stands where
// other work on the machine stretches the wall time.
inline void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(10'000)
        ->Arg(100'000)
        ->Arg(1'000'000)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
}

}  // namespace kanadex::bench
