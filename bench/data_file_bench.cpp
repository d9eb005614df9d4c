#include "records/data_file.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace kanadex {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// The 45 hiragana keys in Shift-JIS, あ to を.
constexpr unsigned char kKanaSecondBytes[] = {
    0xA0, 0xA2, 0xA4, 0xA6, 0xA8, 0xA9, 0xAB, 0xAD, 0xAF, 0xB1, 0xB3, 0xB5, 0xB7, 0xB9, 0xBB,
    0xBD, 0xBF, 0xC2, 0xC4, 0xC6, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xD0, 0xD3, 0xD6, 0xD9,
    0xDC, 0xDD, 0xDE, 0xDF, 0xE0, 0xE2, 0xE4, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xED, 0xF0};
const std::string kKa = "\x82\xA9";  // か
// 山田 佐藤 鈴木 高橋 田中 表, 太郎 花子 一郎 幸子, and memo phrases such as 会社 and 携帯は夜のみ.
const std::string kSurnames[] = {"\x8E\x52\x93\x63", "\x8D\xB2\x93\xA1", "\x97\xE9\x96\xD8",
                                 "\x8D\x82\x8B\xB4", "\x93\x63\x92\x86", "\x95\x5C"};
const std::string kGivenNames[] = {"\x91\xBE\x98\x59", "\x89\xD4\x8E\x71", "\x88\xEA\x98\x59",
                                   "\x8D\x4B\x8E\x71"};
const std::string kMemoPhrases[] = {"\x89\xEF\x8E\xD0", "\x8E\xA9\x91\xEE",
                                    "\x92\x61\x90\xB6\x93\xFA 5/12", "PTA",
                                    "\x8C\x67\x91\xD1\x82\xCD\x96\xE9\x82\xCC\x82\xDD"};

// One data file per size, written once per process into a temporary folder.
class Corpus {
public:
    static const std::string& File(std::size_t records) {
        static Corpus corpus;
        auto [entry, added] = corpus.files_.try_emplace(records);
        if (added) {
            entry->second = corpus.folder_ + "/records-" + std::to_string(records) + ".txt";
            Write(entry->second, records);
        }
        return entry->second;
    }

private:
    Corpus() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kanadex-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder for the data files");
        }
        folder_ = pattern;
    }

    ~Corpus() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    static void Write(const std::string& path, std::size_t records) {
        std::mt19937 random(records);
        auto pick = [&random](const auto& items) -> const std::string& {
            return items[random() % std::size(items)];
        };
        auto digits = [&random](int count) {
            std::string text;
            for (int i = 0; i < count; ++i) {
                text += static_cast<char>('0' + random() % 10);
            }
            return text;
        };
        std::string bytes = "0,kana,Tel,Fax,Mail,\x8C\x67\x91\xD1,Memo\r\n";
        for (std::size_t i = 0; i < records; ++i) {
            // Nine records in ten are filed under a kana, the rest under a group.
            if (random() % 10 != 0) {
                bytes += '\x82';
                bytes +=
                    static_cast<char>(kKanaSecondBytes[random() % std::size(kKanaSecondBytes)]);
            } else {
                bytes += static_cast<char>('1' + random() % 5);
            }
            bytes += ',' + pick(kSurnames) + ' ' + pick(kGivenNames);
            bytes += ",03-" + digits(4) + '-' + digits(4) + ",03-" + digits(4) + '-' + digits(4);
            bytes += ",user" + std::to_string(i) + "@example.jp,090-" + digits(4) + '-' + digits(4);
            bytes += ',';
            for (unsigned line = random() % 4; line > 0; --line) {
                bytes += pick(kMemoPhrases) + (line > 1 ? "<BR>" : "");
            }
            bytes += "\r\n";
        }
        if (!std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size())) {
            throw std::runtime_error("cannot write " + path);
        }
    }

    std::string folder_;
    std::map<std::size_t, std::string> files_;
};

std::size_t FileSize(const std::string& path) { return std::filesystem::file_size(path); }

// The floor for any reader: 1 MiB blocks with read(2) and every line end found with memchr.
// LoadKeyLines is to cost at most 1.5 times as much.
void BM_ReadBlocksAndFindLineEnds(benchmark::State& state) {
    const std::string& path = Corpus::File(static_cast<std::size_t>(state.range(0)));
    const auto block = std::make_unique_for_overwrite<char[]>(kBlockSize);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("cannot open the data file");
            break;
        }
        std::size_t lineEnds = 0;
        ssize_t count;
        while ((count = ::read(fd, block.get(), kBlockSize)) > 0) {
            const char* end = block.get() + count;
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
    const std::string& path = Corpus::File(static_cast<std::size_t>(state.range(0)));
    LineList lines;
    for (auto _ : state) {
        LoadKeyLines(path, kKa, lines);
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["kept"] = static_cast<double>(lines.size());
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}

void BM_LoadAllLines(benchmark::State& state) {
    const std::string& path = Corpus::File(static_cast<std::size_t>(state.range(0)));
    LineList lines;
    for (auto _ : state) {
        LoadAllLines(path, lines);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}

BENCHMARK(BM_ReadBlocksAndFindLineEnds)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadKeyLines)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAllLines)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kanadex
