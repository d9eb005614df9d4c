// The benchmarks run each operation beside its floor, the cheapest way the machine can do the
// same work, interleaved and repeated, and end with one line per operation and size:
// "RATIO <operation> <size> <measured/floor> <target>".
#include "corpus.h"
#include "ratios.h"
#include "search_queries.h"

#include "app/startup.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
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

// Keeps the median time of every benchmark and size while the console shows the runs.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
                medians_[{run.run_name.function_name, run.run_name.args}] =
                    run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        for (const kanadex::bench::Ratio& ratio : kanadex::bench::kRatios) {
            for (const auto& [name, measured] : medians_) {
                if (name.first != ratio.measured) {
                    continue;
                }
                const auto floor = medians_.find({std::string(ratio.floor), name.second});
                if (floor == medians_.end() || floor->second <= 0) {
                    continue;
                }
                std::printf("RATIO %s %s %.2f %s\n", ratio.operation.data(),
                            ArgumentsLabel(name.second).c_str(), measured / floor->second,
                            TargetLabel(ratio.target).c_str());
            }
        }
    }

private:
    std::map<std::pair<std::string, std::string>, double> medians_;
};

// The growth of peak resident memory by an operation on the largest data file, measured in a
// process of its own, where no earlier benchmark has left memory behind. The data file is written
// first, so that writing it leaves nothing behind in that process either.
void PrintMemory(const char* operation, const std::string& target) {
    kanadex::bench::CorpusFile(1'000'000);
    const std::string probe =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kanadex_memory_probe")
            .string() +
        " " + operation;
    FILE* output = ::popen(probe.c_str(), "r");
    double megabytes = 0;
    const bool read = output && std::fscanf(output, "%lf", &megabytes) == 1;
    if (output && ::pclose(output) == 0 && read) {
        std::printf("MEMORY %s 1M %.1f %s\n", operation, megabytes, target.c_str());
    } else {
        std::printf("MEMORY %s 1M failed %s\n", operation, target.c_str());
    }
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
    if (!HasFlag(argc, argv, "--benchmark_filter") &&
        !HasFlag(argc, argv, "--benchmark_list_tests")) {
        PrintMemory("tab-change", "10");
        // At most one and a half times the data file.
        const double fileMegabytes =
            static_cast<double>(std::filesystem::file_size(kanadex::bench::CorpusFile(1'000'000))) /
            (1024.0 * 1024.0);
        PrintMemory("search", std::to_string(static_cast<int>(fileMegabytes * 1.5)));
    }
    benchmark::Shutdown();
    return 0;
}
