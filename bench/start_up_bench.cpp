#include "corpus.h"
#include "window_fixture.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

extern char** environ;

namespace kanadex {
namespace {

namespace fs = std::filesystem;

fs::path BesideBenchmark(const char* program) {
    return fs::read_symlink("/proc/self/exe").parent_path() / program;
}

double CpuSecondsOfChildren() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the program and gives the time from its start until it says on its standard output that
// its window has been painted; nothing when it failed. Its end is waited for untimed: what a
// process costs as it ends (its files closed, the kernel's watches taken down) is no part of a
// start-up that the one starting it waits for. The process's CPU time, which the kernel tells
// only once it has ended, includes its end.
std::optional<std::chrono::duration<double>> TimeToFirstPaint(const fs::path& program,
                                                              const std::string& argument) {
    const std::string path = program.string();
    char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(argument.c_str()),
                          nullptr};
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    const auto start = std::chrono::steady_clock::now();
    pid_t child;
    const bool spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    char said = 0;
    const bool painted = spawned && ::read(pipeEnds[0], &said, 1) == 1;
    const auto end = std::chrono::steady_clock::now();
    ::close(pipeEnds[0]);
    int status = 0;
    const bool ended = spawned && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                       WEXITSTATUS(status) == 0;
    if (!painted || !ended) {
        return std::nullopt;
    }
    return end - start;
}

// The CPU time of the programs run goes to the counter "cpu" (ms per run), since the benchmark's
// own CPU time is that of this process.
void RunProcess(benchmark::State& state, const fs::path& program, const std::string& argument) {
    const double cpuBefore = CpuSecondsOfChildren();
    for (auto _ : state) {
        const auto time = TimeToFirstPaint(program, argument);
        if (!time) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(time->count());
    }
    state.counters["cpu"] = benchmark::Counter((CpuSecondsOfChildren() - cpuBefore) * 1e3,
                                               benchmark::Counter::kAvgIterations);
}

// The program from its start to the first paint of its window, on a data file of the given size.
void BM_StartUp(benchmark::State& state) {
    const fs::path program = BesideBenchmark("kanadex_first_paint");
    fs::path ini = program;
    const std::string& file = bench::CorpusFile(static_cast<std::size_t>(state.range(0)));
    bench::WriteSettings(ini.replace_extension(".INI").string(), file);
    RunProcess(state, program, file);
}

// The floor: a bare Qt Widgets program showing a window of the main window's size with one label
// of Japanese text in the window's face, after reading the data file once.
void BM_BareWindow(benchmark::State& state) {
    RunProcess(state, BesideBenchmark("kanadex_bare_window"),
               bench::CorpusFile(static_cast<std::size_t>(state.range(0))));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(10'000)
        ->Arg(100'000)
        ->Arg(1'000'000)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
}

BENCHMARK(BM_StartUp)->Apply(Sizes);
BENCHMARK(BM_BareWindow)->Apply(Sizes);

}  // namespace
}  // namespace kanadex
