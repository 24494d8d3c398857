// A workstation whose journal is rewritten and which is killed at a chosen
// step of the rewrite:
//   journal_compaction_child JOURNAL STEP start          opens the journal (its start-up rewrite)
//   journal_compaction_child JOURNAL STEP run BEGUN      debits until the journal passes 8 KiB
// STEP is the number of a DeductionJournal step. BEGUN gets the number of each
// debit as it begins, the number its intent's id has on a new journal. Exits 0
// when the step never came.
#include "deduction/DeductionJournal.h"
#include "deduction/JournalIntent.h"

#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Enough debits to pass the size a few times over, few enough to end the run.
constexpr std::int64_t kDebits = 200;
constexpr std::uintmax_t kRunSize = 8 * 1024;

} // namespace

int main(int argc, char* argv[])
{
    using namespace kavindo;
    const bool running = argc == 5 && std::string(argv[3]) == "run";
    if (argc != 4 && !running)
        return 2;
    const int killAt = std::stoi(argv[2]);
    JournalCompaction compaction;
    if (running)
        compaction.size = kRunSize;
    compaction.stepDone = [killAt](CompactionStep step) {
        if (static_cast<int>(step) == killAt)
            std::raise(SIGKILL);
    };
    DeductionJournal journal(argv[1], compaction);
    if (!running)
        return 0;
    const int begun = ::open(argv[4], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // Every third debit's row is never stored; the others are.
    for (std::int64_t debit = 1; debit <= kDebits; ++debit) {
        const std::string number = std::to_string(debit) + '\n';
        if (::write(begun, number.data(), number.size()) != static_cast<ssize_t>(number.size()))
            return 1;
        const std::int64_t id = *journal.recordIntent(test::Intent(100, 50000 + debit));
        journal.recordWritten(id, static_cast<std::int32_t>(id), 1);
        if (id % 3 != 0)
            journal.recordStored(id);
    }
    return 0;
}
