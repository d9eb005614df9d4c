#include "corpus.h"
#include "window_fixture.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

extern char** environ;

namespace kanadex {
namespace {

namespace fs = std::filesystem;

fs::path BesideBenchmark(const char* program) {
    return fs::read_symlink("/proc/self/exe").parent_path() / program;
}

bool RunToEnd(const fs::path& program, const std::string& argument) {
    const std::string path = program.string();
    char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(argument.c_str()),
                          nullptr};
    pid_t child;
    if (posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RunProcess(benchmark::State& state, const fs::path& program, const std::string& argument) {
    for (auto _ : state) {
        if (!RunToEnd(program, argument)) {
            state.SkipWithError("the program failed");
            break;
        }
    }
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
    benchmark->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_StartUp)->Apply(Sizes);
BENCHMARK(BM_BareWindow)->Apply(Sizes);

}  // namespace
}  // namespace kanadex
