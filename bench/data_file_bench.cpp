/*
 * Times three passes over the same generated file: a bare block read that counts line ends, a load
 * of one key's lines and a load of every line. The file is fetched before the timed loop, so
 * generating it costs no round. Each pass reports the whole file's bytes, which makes the
 * throughputs comparable.
 */
#include "records/data_file.h"

#include "corpus.h"
#include "sizes.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace kanadex {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

std::size_t FileSize(const std::string& path) { return std::filesystem::file_size(path); }

// The floor for any reader: 1 MiB blocks with read(2) and every line end found with memchr.
// LoadKeyLines is to cost at most 1.5 times as much.
void BM_ReadFloor(benchmark::State& state) {
    const std::string& path = bench::CorpusFile(static_cast<std::size_t>(state.range(0)));
    const auto block = std::make_unique_for_overwrite<char[]>(kBlockSize);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("cannot open the data file");
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            break;
        }
        std::size_t lineEnds = 0;
        ssize_t count;
        while ((count = ::read(fd, block.get(), kBlockSize)) > 0) {
            const char* end = block.get() + count;
            // Searching for CR alone counts a CR LF pair once even when two blocks split it.
            for (const char* p = block.get();
                 (p = static_cast<const char*>(std::memchr(p, '\r', end - p))) != nullptr; ++p) {
                ++lineEnds;
            }
        }
        ::close(fd);
        benchmark::DoNotOptimize(lineEnds);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}

void BM_LoadKeyLines(benchmark::State& state) {
    const std::string& path = bench::CorpusFile(static_cast<std::size_t>(state.range(0)));
    // Declared outside the loop because the counter below reads the last round's list.
    LineList lines;
    for (auto _ : state) {
        LoadKeyLines(path, bench::kTypicalKey, lines);
        benchmark::DoNotOptimize(lines.begin());
    }
    state.counters["kept"] = static_cast<double>(lines.size());
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}

void BM_LoadAllLines(benchmark::State& state) {
    const std::string& path = bench::CorpusFile(static_cast<std::size_t>(state.range(0)));
    LineList lines;
    for (auto _ : state) {
        LoadAllLines(path, lines);
        benchmark::DoNotOptimize(lines.begin());
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}

// The ratio table finds benchmarks by function name and equal arguments, so renaming one or giving
// it other sizes silently drops its RATIO line.
BENCHMARK(BM_ReadFloor)->Apply(bench::Sizes);
BENCHMARK(BM_LoadKeyLines)->Apply(bench::Sizes);
BENCHMARK(BM_LoadAllLines)->Apply(bench::Sizes);

}  // namespace
}  // namespace kanadex
