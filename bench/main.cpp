// The benchmarks run each operation beside its floor, the cheapest way the machine can do the
// same work, interleaved and repeated, and end with lines that say how each operation stands:
// RATIO (against its floor), TIME (at 10k), TURN (the event loop at 1M, and through a vCard
// import at 100k) and MEMORY.
#include "corpus.h"
#include "ratios.h"
#include "search_queries.h"
#include "turns.h"

#include "app/startup.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Run = benchmark::BenchmarkReporter::Run;

// "100000" as "100k", "100000/2" as "100k 0": the size, then the query.
std::string ArgumentsLabel(const std::string& arguments) {
    std::string label = kanadex::bench::SizeLabel(std::stoul(arguments));
    if (const std::size_t slash = arguments.find('/'); slash != std::string::npos) {
        label += ' ';
        label += kanadex::bench::kQueries[std::stoul(arguments.substr(slash + 1))].utf8;
    }
    return label;
}

// "100000/2" as "100000": the number of records, without the query.
std::string SizeOf(const std::string& arguments) { return arguments.substr(0, arguments.find('/')); }

// 1.5 as "1.5", 1.25 as "1.25".
std::string TargetLabel(double target) {
    char label[16];
    std::snprintf(label, sizeof label, "%.2f", target);
    std::string text = label;
    if (text.back() == '0') {
        text.pop_back();
    }
    return text;
}

// The median times of a benchmark at one size, in milliseconds.
struct Medians {
    double wall = 0;
    double cpu = 0;
};

// Keeps the median times of every benchmark and size while the console shows the runs.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
                // A benchmark of whole processes counts their CPU time itself.
                const auto cpu = run.counters.find("cpu");
                medians_[{run.run_name.function_name, run.run_name.args}] = {
                    run.GetAdjustedRealTime(),
                    cpu != run.counters.end() ? cpu->second.value : run.GetAdjustedCPUTime()};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // "RATIO <operation> <size> <CPU time / floor's> <target or -> wall <wall time / floor's>"
    void PrintRatios() const {
        ForEachMeasured([](const kanadex::bench::Ratio& ratio, const std::string& args,
                           const Medians& measured, const Medians& floor) {
            if (floor.wall <= 0 || floor.cpu <= 0) {
                return;
            }
            const std::string size = SizeOf(args);
            const bool targeted =
                ratio.target > 0 && (size == "100000" || (size == "1000000" &&
                                                          ratio.operation == "start-up"));
            std::printf("RATIO %s %s %.2f %s wall %.2f\n", ratio.operation.data(),
                        ArgumentsLabel(args).c_str(), measured.cpu / floor.cpu,
                        targeted ? TargetLabel(ratio.target).c_str() : "-",
                        measured.wall / floor.wall);
        });
    }

    // "TIME <operation> 10k <median wall ms> <limit ms>"
    void PrintTimes() const {
        ForEachMeasured([](const kanadex::bench::Ratio& ratio, const std::string& args,
                           const Medians& measured, const Medians& floor) {
            if (ratio.target <= 0 || SizeOf(args) != "10000") {
                return;
            }
            const double limit =
                kanadex::bench::kFrame + (ratio.floorWaitedFor ? floor.wall : 0.0);
            std::printf("TIME %s %s %.2f %.1f\n", ratio.operation.data(),
                        ArgumentsLabel(args).c_str(), measured.wall, limit);
        });
    }

private:
    // Calls print(ratio, args, measured, floor) for every measured benchmark whose floor ran.
    template <typename Print>
    void ForEachMeasured(Print print) const {
        for (const kanadex::bench::Ratio& ratio : kanadex::bench::kRatios) {
            for (const auto& [name, measured] : medians_) {
                if (name.first != ratio.measured) {
                    continue;
                }
                const auto floor = medians_.find({std::string(ratio.floor), name.second});
                if (floor != medians_.end()) {
                    print(ratio, name.second, measured, floor->second);
                }
            }
        }
    }

    std::map<std::pair<std::string, std::string>, Medians> medians_;
};

// A figure of the memory probe (see memory_probe_main.cpp), measured in a process of its own
// where no earlier benchmark has left memory behind. The data files are written first, so that
// writing them leaves nothing behind in that process either.
std::optional<double> ProbeMemory(const char* operation) {
    kanadex::bench::CorpusFile(10'000);
    kanadex::bench::CorpusFile(1'000'000);
    const std::string probe =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kanadex_memory_probe")
            .string() +
        " " + operation;
    FILE* output = ::popen(probe.c_str(), "r");
    double megabytes = 0;
    const bool read = output && std::fscanf(output, "%lf", &megabytes) == 1;
    if (output && ::pclose(output) == 0 && read) {
        return megabytes;
    }
    return std::nullopt;
}

void PrintMemory(const char* operation, const char* size, std::optional<double> megabytes,
                 int target) {
    if (megabytes) {
        std::printf("MEMORY %s %s %.1f %d\n", operation, size, *megabytes, target);
    } else {
        std::printf("MEMORY %s %s failed %d\n", operation, size, target);
    }
}

// What stays resident after leaving the 1M file for the 10k one, beyond what the 10k file holds
// when the program opens it.
std::optional<double> SwitchMemory() {
    const std::optional<double> fresh = ProbeMemory("open-10k");
    const std::optional<double> switched = ProbeMemory("switch");
    if (!fresh || !switched) {
        return std::nullopt;
    }
    return *switched - *fresh;
}

bool HasFlag(int argc, char** argv, std::string_view flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with(flag)) {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The windows are shown offscreen, and so are those of the programs started from here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    kanadex::SetUpApplication(app);

    // Other work on the machine slows a run now and then: medians of interleaved repetitions
    // keep the ratios steady.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=7";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
    if (!HasFlag(argc, argv, "--benchmark_repetitions")) {
        args.insert(args.begin() + 1,
                    {repetitions.data(), interleaving.data(), aggregatesOnly.data()});
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    reporter.PrintTimes();
    if (!HasFlag(argc, argv, "--benchmark_filter") &&
        !HasFlag(argc, argv, "--benchmark_list_tests")) {
        kanadex::bench::PrintLongestTurns();
        kanadex::bench::PrintImportTurns();
        PrintMemory("tab-change", "1M", ProbeMemory("tab-change"), 10);
        // At most one and a half times the data file.
        const double fileMegabytes =
            static_cast<double>(std::filesystem::file_size(kanadex::bench::CorpusFile(1'000'000))) /
            (1024.0 * 1024.0);
        PrintMemory("search", "1M", ProbeMemory("search"), static_cast<int>(fileMegabytes * 1.5));
        PrintMemory("after-search", "1M", ProbeMemory("after-search"), 10);
        PrintMemory("switch", "1M-10k", SwitchMemory(), 10);
    }
    benchmark::Shutdown();
    return 0;
}
