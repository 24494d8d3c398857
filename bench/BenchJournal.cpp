// The deduction journal's start-up cost with 100 000 stored and 1 000 waiting
// records: the first start reads the grown file and rewrites it (archiving the
// stored ones), every later start reads the compacted file only (target under
// 20 ms). The grown file is made once through the journal itself, on
// /dev/shm where there is one, so that its 300 000 fsyncs do not take minutes.
#include "deduction/DeductionJournal.h"
#include "deduction/JournalIntent.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace kavindo;
using namespace kavindo::test;
namespace fs = std::filesystem;

namespace {

constexpr int kStored = 100000;
constexpr int kWaiting = 1000;

// A deduction a minute: the records spread over some months, as a busy
// workstation's journal would before it was ever compacted.
QDate DayOf(int debit)
{
    return QDate(2026, 1, 1).addDays(debit / (60 * 12));
}

class GrownJournal {
public:
    GrownJournal()
        : m_dir(MakeDir())
    {
        JournalCompaction never;
        never.size = UINTMAX_MAX;
        DeductionJournal journal(path(), never);
        for (int debit = 0; debit < kStored + kWaiting; ++debit) {
            const std::int64_t id = *journal.recordIntent(Intent(100 + debit % 900, 50000 + debit % 5000, DayOf(debit)));
            journal.recordWritten(id, debit, debit);
            // One debit in a hundred and one waits for the database, among the others.
            if (debit % 101 != 50)
                journal.recordStored(id);
            else
                journal.recordDeferred(id, "server closed the connection");
        }
    }
    ~GrownJournal() { fs::remove_all(m_dir); }

    fs::path path() const { return m_dir / "Deductions-bench.journal"; }

private:
    static fs::path MakeDir()
    {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "kavindo-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        return pattern;
    }

    fs::path m_dir;
};

const GrownJournal& Grown()
{
    static const GrownJournal grown;
    return grown;
}

std::string Megabytes(std::uintmax_t bytes)
{
    return std::to_string(bytes / 1000 / 1000) + "." + std::to_string(bytes / 100000 % 10) + " MB";
}

// The first start: the grown file read, the stored records archived, the
// journal rewritten with the waiting ones. Each run on a copy, in a folder
// without an archive yet.
void FirstStartCompacts(benchmark::State& state)
{
    const fs::path grown = Grown().path();
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<TempDir>();
        const fs::path copy = dir->path() / grown.filename();
        fs::copy_file(grown, copy);
        state.ResumeTiming();
        const DeductionJournal journal(copy);
        benchmark::DoNotOptimize(journal.waitingCount());
        state.PauseTiming();
        state.counters["journal after"] = static_cast<double>(fs::file_size(copy));
        state.ResumeTiming();
    }
    state.SetLabel("grown journal " + Megabytes(fs::file_size(grown)));
}
BENCHMARK(FirstStartCompacts)->Unit(benchmark::kMillisecond)->Iterations(5);

// What every start cost before the journal was compacted: reading the grown file.
void ReadGrown(benchmark::State& state)
{
    const fs::path grown = Grown().path();
    for (auto _ : state) {
        std::string problem;
        benchmark::DoNotOptimize(DeductionJournal::Read(grown, problem));
    }
    state.SetLabel("grown journal " + Megabytes(fs::file_size(grown)));
}
BENCHMARK(ReadGrown)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every later start: the compacted journal, its 1 000 waiting records read. Target under 20 ms.
void StartOnCompacted(benchmark::State& state)
{
    TempDir dir;
    const fs::path copy = dir.path() / Grown().path().filename();
    fs::copy_file(Grown().path(), copy);
    DeductionJournal(copy).waitingCount();
    for (auto _ : state) {
        const DeductionJournal journal(copy);
        if (journal.waitingCount() != kWaiting)
            state.SkipWithError("the waiting records were not all read");
    }
    state.SetLabel("compacted journal " + std::to_string(fs::file_size(copy) / 1000) + " kB, target < 20 ms");
}
BENCHMARK(StartOnCompacted)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
