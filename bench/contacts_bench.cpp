#include "cards_file.h"
#include "corpus.h"
#include "sizes.h"
#include "window_fixture.h"

#include "records/data_file.h"
#include "contacts_core/vcard_import.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kanadex {
namespace {

// The data file put back between the rounds is flushed before the round is timed: the flush of
// the import's save would otherwise write the put-back copy as well, which the floor never does.
void FlushToDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// vCards read, filed and placed into the data file with one save, as OK in the import dialog
// does it; the data file is put back between the rounds.
void BM_ImportVCard(benchmark::State& state) {
    const auto cards = static_cast<std::size_t>(state.range(0));
    const std::string cardsFile = bench::CardsFile(cards);
    const std::string original = bench::CorpusFile(cards);
    const std::string file = bench::ScratchCopy(original, "import");
    std::size_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(original, file, std::filesystem::copy_options::overwrite_existing);
        FlushToDisk(file);
        state.ResumeTiming();
        const std::vector<VCard> read = ReadVCardFiles({cardsFile});
        LineList lines;
        LoadAllLines(file, lines);
        const ContactsHeader header = ContactsHeaderFrom(lines);
        const ImportPlan plan =
            PlanImport(read, header, header.fields, kDefaultUnknownKey, false, lines);
        IdentityStore identities;
        added = ImportIntoFile(file, plan, identities).lines.size();
    }
    state.counters["added"] = static_cast<double>(added);
}

BENCHMARK(BM_ImportVCard)
    ->Arg(5'000)
    ->Apply(bench::Timed);

}  // namespace
}  // namespace kanadex
