#include "corpus.h"
#include "sizes.h"
#include "window_fixture.h"

#include "editing/show_modal.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kanadex {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// The floor for a change to the file that keeps it whole on disk: the whole file read and
// written to a new file in 1 MiB blocks, flushed, renamed over a copy, and the folder flushed.
void BM_SaveFloor(benchmark::State& state) {
    const std::string& path = bench::CorpusFile(static_cast<std::size_t>(state.range(0)));
    const std::string copy = bench::ScratchCopy(path, "floor");
    const std::string temp = copy + ".new";
    const std::string folder = std::filesystem::path(copy).parent_path().string();
    const auto block = std::make_unique_for_overwrite<char[]>(kBlockSize);
    for (auto _ : state) {
        const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (in < 0 || out < 0) {
            state.SkipWithError("cannot open the files");
            break;
        }
        ssize_t count;
        bool written = true;
        while (written && (count = ::read(in, block.get(), kBlockSize)) > 0) {
            written = ::write(out, block.get(), static_cast<std::size_t>(count)) == count;
        }
        written = written && ::fsync(out) == 0;
        ::close(in);
        ::close(out);
        written = written && ::rename(temp.c_str(), copy.c_str()) == 0;
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        written = written && dir >= 0 && ::fsync(dir) == 0;
        ::close(dir);
        if (!written) {
            state.SkipWithError("cannot write the copy");
            break;
        }
    }
}

// A record command confirmed with OK on the typical key's page of a copy of the data file. The
// dialog is answered by filling it as a person would and pressing OK.
void RecordCommand(benchmark::State& state, const std::string& name, void (TForm1::*command)(),
                   const std::function<void(TForm3&, int)>& fill) {
    const std::string file =
        bench::ScratchCopy(bench::CorpusFile(static_cast<std::size_t>(state.range(0))), name);
    const auto form = bench::OpenWindow(file);
    bench::ChangeTab(*form, bench::kTypicalTab);
    int round = 0;
    SetTForm3Answer([&](TForm3& dialog) {
        fill(dialog, ++round);
        dialog.Button1->click();
    });
    for (auto _ : state) {
        ((*form).*command)();
    }
    SetTForm3Answer({});
    state.counters["names"] = form->ListBox1->count();
}

void BM_Add(benchmark::State& state) {
    RecordCommand(state, "add", &TForm1::mnuAddClick, [](TForm3& dialog, int round) {
        dialog.Edit0->setText(QStringLiteral("佐藤 %1").arg(round));
        dialog.Edit1->setText(QStringLiteral("03-0000-%1").arg(round));
    });
}

void BM_Edit(benchmark::State& state) {
    RecordCommand(state, "edit", &TForm1::mnuEditClick, [](TForm3& dialog, int round) {
        dialog.Edit1->setText(QStringLiteral("03-1111-%1").arg(round));
    });
}

void BM_Delete(benchmark::State& state) {
    RecordCommand(state, "delete", &TForm1::mnuDeleteClick, [](TForm3&, int) {});
}

BENCHMARK(BM_SaveFloor)->Apply(bench::Sizes);
// The floor of importing 5,000 vCards into a file of as many records.
BENCHMARK(BM_SaveFloor)
    ->Arg(5'000)
    ->Apply(bench::Timed);
BENCHMARK(BM_Add)->Apply(bench::Sizes);
BENCHMARK(BM_Edit)->Apply(bench::Sizes);
BENCHMARK(BM_Delete)->Apply(bench::Sizes);

}  // namespace
}  // namespace kanadex
