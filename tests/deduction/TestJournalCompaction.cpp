// The journal's rewrite without its finished records: at start, past its size
// while debits go on from two threads, and with the program killed at each
// step of the rewrite. Whatever happens, the next start has every waiting
// record once in the journal and every finished one once in its month's archive.
#include "deduction/DeductionJournal.h"
#include "deduction/JournalIntent.h"
#include "deduction/JournalReport.h"
#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <sys/stat.h>

using namespace kavindo;
using namespace kavindo::test;
namespace fs = std::filesystem;

namespace {

const QDate kMarch(2026, 3, 4);
const QDate kApril(2026, 4, 30);

// Where each record belongs after a rewrite: the waiting in the journal, the
// finished in the archive of their month.
struct Placement {
    std::set<std::int64_t> waiting;
    std::map<std::int64_t, QDate> finished;
};

std::vector<std::string> Lines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(file));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// How often each record's intent stands in a file.
std::map<std::int64_t, int> IntentCounts(const fs::path& file)
{
    std::map<std::int64_t, int> counts;
    for (const std::string& line : Lines(file))
        if (line.starts_with("intent\t"))
            ++counts[std::strtoll(line.c_str() + 7, nullptr, 10)];
    return counts;
}

std::vector<fs::path> ArchiveFiles(const fs::path& journal)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(journal.parent_path()))
        if (entry.path().filename().string().starts_with(journal.filename().string() + ".archive-"))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::int64_t> Ids(const std::vector<JournalRecord>& records)
{
    std::vector<std::int64_t> ids;
    for (const JournalRecord& record : records)
        ids.push_back(record.id);
    return ids;
}

std::string ArchiveProblems(const fs::path& journal)
{
    std::string problems;
    for (const fs::path& file : ArchiveFiles(journal)) {
        std::string problem;
        DeductionJournal::Read(file, problem);
        problems += problem;
    }
    return problems;
}

void ExpectEachRecordOnceInItsPlace(const fs::path& journal, const Placement& placement)
{
    std::map<std::int64_t, int> once;
    for (const std::int64_t id : placement.waiting)
        once[id] = 1;
    EXPECT_EQ(IntentCounts(journal), once) << "the journal holds the waiting records, each once";

    std::map<std::int64_t, int> archived;
    std::map<std::int64_t, fs::path> where;
    std::map<std::string, int> lineCounts;
    for (const fs::path& file : ArchiveFiles(journal)) {
        struct stat st{};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file << " is owner only";
        for (const auto& [id, count] : IntentCounts(file)) {
            archived[id] += count;
            where[id] = file;
        }
        for (const std::string& line : Lines(file))
            ++lineCounts[line];
        std::string problem;
        for (const JournalRecord& record : DeductionJournal::Read(file, problem))
            EXPECT_FALSE(record.waiting()) << "record " << record.id << " archived while it waits";
    }
    once.clear();
    for (const auto& [id, month] : placement.finished) {
        once[id] = 1;
        EXPECT_EQ(where[id], DeductionJournal::ArchivePath(journal, month)) << "record " << id;
    }
    EXPECT_EQ(archived, once) << "the archive holds the finished records, each once";
    for (const auto& [line, count] : lineCounts)
        EXPECT_EQ(count, 1) << "archived twice: " << line;
}

class CompactionTest : public ::testing::Test {
protected:
    // Seven debits over two months, the highest id finished: 2 waits for the
    // database, 5 for its card to tell whether it was written; 3 and 6 never
    // reached the card.
    Placement writeSeven() const
    {
        DeductionJournal journal(m_path);
        const std::int64_t first = *journal.recordIntent(Intent(100, 50001, kMarch));
        journal.recordWritten(first, 11, 1);
        journal.recordStored(first);
        const std::int64_t second = *journal.recordIntent(Intent(200, 50002, kMarch));
        journal.recordWritten(second, 22, 2);
        journal.recordDeferred(second, "server closed the connection");
        journal.recordFailed(*journal.recordIntent(Intent(300, 50003, kMarch)));
        const std::int64_t fourth = *journal.recordIntent(Intent(400, 50004, kApril));
        journal.recordWritten(fourth, 44, 4);
        journal.recordStored(fourth);
        journal.recordIntent(Intent(500, 50005, kApril));
        journal.recordResolved(*journal.recordIntent(Intent(600, 50006, kApril)), false, 4);
        const std::int64_t seventh = *journal.recordIntent(Intent(700, 50007, kApril));
        journal.recordWritten(seventh, 77, 7);
        journal.recordStored(seventh);
        return {{2, 5}, {{1, kMarch}, {3, kMarch}, {4, kApril}, {6, kApril}, {7, kApril}}};
    }

    TempDir m_dir;
    fs::path m_path = m_dir.path() / "Deductions.journal";
};

TEST_F(CompactionTest, StartLeavesTheWaitingRecordsAndArchivesTheFinishedByMonth)
{
    const Placement placement = writeSeven();
    const std::uintmax_t grown = fs::file_size(m_path);

    DeductionJournal journal(m_path);
    EXPECT_TRUE(journal.problem().empty()) << journal.problem();
    EXPECT_EQ(Ids(journal.waiting()), (std::vector<std::int64_t>{2, 5}));
    EXPECT_LT(fs::file_size(m_path), grown / 2);
    ExpectEachRecordOnceInItsPlace(m_path, placement);
    EXPECT_TRUE(ArchiveProblems(m_path).empty()) << ArchiveProblems(m_path);
    EXPECT_EQ(journal.find(2)->whyNotStored, "server closed the connection");
    EXPECT_EQ(journal.find(2)->tac, 22);
    EXPECT_EQ(*journal.recordIntent(Intent(800, 50008)), 8) << "the archived highest id is not given again";

    const DeductionJournal second(m_path);
    EXPECT_FALSE(second.writable()) << "a second copy of the program leaves the rewritten journal alone";
    EXPECT_EQ(second.waitingCount(), 3u);
    std::string problem;
    EXPECT_EQ(Ids(DeductionJournal::Read(m_path, problem)), (std::vector<std::int64_t>{2, 5, 8}));
    EXPECT_TRUE(problem.empty()) << problem;
    const std::string report = JournalReport(m_path).text;
    EXPECT_NE(report.find("records waiting: 3\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("damaged"), std::string::npos) << report;
}

// Two threads debit, every third row never stored, while the journal passes
// its size again and again; a debit begun before the first rewrite gets its
// result after several.
TEST_F(CompactionTest, PassingTheSizeWhileDebitingRewritesWithoutLosingAnEntry)
{
    constexpr std::uintmax_t kSize = 4096;
    constexpr std::int64_t kDebitsPerThread = 40;
    int rewrites = 0;
    const JournalCompaction compaction{kSize, [&rewrites](CompactionStep step) {
                                           rewrites += step == CompactionStep::FolderSynced;
                                       }};
    Placement placement;
    {
        DeductionJournal journal(m_path, compaction);
        const std::int64_t inFlight = *journal.recordIntent(Intent(100, 50000));
        const auto debit = [&journal] {
            for (std::int64_t i = 0; i < kDebitsPerThread; ++i) {
                const std::int64_t id = *journal.recordIntent(Intent(100, 50001 + i));
                journal.recordWritten(id, static_cast<std::int32_t>(id), 1);
                if (id % 3 != 0)
                    journal.recordStored(id);
            }
        };
        std::thread other(debit);
        debit();
        other.join();
        journal.recordWritten(inFlight, 99, 9);
        EXPECT_GE(rewrites, 3);
        EXPECT_LT(IntentCounts(m_path).size(), kDebitsPerThread) << "fewer than half the debits are left in the journal";
    }
    placement.waiting.insert(1);
    for (std::int64_t id = 2; id <= 2 * kDebitsPerThread + 1; ++id)
        if (id % 3 == 0)
            placement.waiting.insert(id);
        else
            placement.finished[id] = kMarch;

    DeductionJournal reopened(m_path, compaction);
    EXPECT_EQ(Ids(reopened.waiting()), std::vector<std::int64_t>(placement.waiting.begin(), placement.waiting.end()));
    EXPECT_EQ(reopened.find(1)->outcome, WriteOutcome::Written);
    EXPECT_EQ(reopened.find(1)->tac, 99);
    ExpectEachRecordOnceInItsPlace(m_path, placement);
    EXPECT_EQ(*reopened.recordIntent(Intent(100, 59999)), 2 * kDebitsPerThread + 2);
}

// A power cut in the middle of an archive append leaves a line cut off, and
// the journal still holding the records: the next start ends that line and
// adds what is missing, never a record twice.
TEST_F(CompactionTest, ArchiveCutOffByAPowerCutIsCompletedOnce)
{
    const Placement placement = writeSeven();
    std::string interrupted;
    for (const std::string& line : Lines(m_path))
        if (line.starts_with("intent\t1\t") || line.starts_with("written\t1\t"))
            interrupted += line + '\n';
    interrupted.resize(interrupted.size() - 10);
    WriteFile(DeductionJournal::ArchivePath(m_path, kMarch), interrupted);

    DeductionJournal journal(m_path);
    EXPECT_TRUE(journal.problem().empty()) << journal.problem();
    ExpectEachRecordOnceInItsPlace(m_path, placement);
    EXPECT_EQ(ArchiveProblems(m_path), "1 damaged entry") << "the cut line stays apart from the next";
}

const char* StepName(CompactionStep step)
{
    switch (step) {
    case CompactionStep::ArchiveAppended: return "ArchiveAppended";
    case CompactionStep::NewFileBegun: return "NewFileBegun";
    case CompactionStep::NewFileWritten: return "NewFileWritten";
    case CompactionStep::NewFileSynced: return "NewFileSynced";
    case CompactionStep::Renamed: return "Renamed";
    case CompactionStep::FolderSynced: return "FolderSynced";
    }
    return "";
}

} // namespace

// The drill's table printed by the names of its steps.
namespace kavindo {

void PrintTo(CompactionStep step, std::ostream* out)
{
    *out << StepName(step);
}

} // namespace kavindo

namespace {

// When the rewrite runs: at the start on a sound journal, at the start on a
// damaged one (whose last entry, the seventh's "stored", was cut off), or
// past the size while debiting.
enum class Moment { Start, DamagedStart, Debiting };

const char* MomentName(Moment moment)
{
    switch (moment) {
    case Moment::Start: return "Start";
    case Moment::DamagedStart: return "DamagedStart";
    case Moment::Debiting: return "Debiting";
    }
    return "";
}

void PrintTo(Moment moment, std::ostream* out)
{
    *out << MomentName(moment);
}

class KilledCompactionTest : public CompactionTest,
                             public ::testing::WithParamInterface<std::tuple<Moment, CompactionStep>> {};

TEST_P(KilledCompactionTest, NextStartHasEveryRecordOnceInItsPlace)
{
    const auto [moment, step] = GetParam();
    Placement placement;
    std::string damaged;
    if (moment != Moment::Debiting)
        placement = writeSeven();
    if (moment == Moment::DamagedStart) {
        damaged = ReadFile(m_path);
        damaged.resize(damaged.size() - 7);
        WriteFile(m_path, damaged);
        placement.finished.erase(7);
        placement.waiting.insert(7);
    }

    const fs::path begun = m_dir.path() / "begun";
    std::vector<std::string> args{KAVINDO_JOURNAL_CHILD, m_path.string(), std::to_string(static_cast<int>(step))};
    if (moment == Moment::Debiting)
        args.insert(args.end(), {"run", begun.string()});
    else
        args.push_back("start");
    const pid_t child = Spawn(args);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child never came to the step";

    DeductionJournal restarted(m_path);
    if (moment != Moment::DamagedStart) {
        EXPECT_TRUE(restarted.problem().empty()) << restarted.problem();
    }
    std::int64_t highest = 7;
    if (moment == Moment::Debiting) {
        const std::vector<std::string> debits = Lines(begun);
        ASSERT_FALSE(debits.empty());
        highest = std::stoll(debits.back());
        ASSERT_GT(highest, 10) << "the journal passed its size";
        for (std::int64_t id = 1; id < highest; ++id)
            if (id % 3 == 0)
                placement.waiting.insert(id);
            else
                placement.finished[id] = kMarch;
        // The last debit begun was anywhere between its intent and its row when the rewrite began.
        if (IntentCounts(m_path).contains(highest))
            placement.waiting.insert(highest);
        else
            placement.finished[highest] = kMarch;
    }
    EXPECT_EQ(Ids(restarted.waiting()), std::vector<std::int64_t>(placement.waiting.begin(), placement.waiting.end()));
    ExpectEachRecordOnceInItsPlace(m_path, placement);
    EXPECT_TRUE(ArchiveProblems(m_path).empty()) << ArchiveProblems(m_path);
    EXPECT_FALSE(fs::exists(m_path.string() + ".compacting")) << "no half-written file is left";
    EXPECT_EQ(*restarted.recordIntent(Intent(900, 50009)), highest + 1) << "no id is given twice";

    if (moment == Moment::DamagedStart) {
        std::size_t kept = 0;
        for (const auto& entry : fs::directory_iterator(m_dir.path()))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
                EXPECT_EQ(ReadFile(entry.path()), damaged) << "the damaged journal is kept as it was";
                ++kept;
            }
        EXPECT_GE(kept, 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, KilledCompactionTest,
    ::testing::Combine(::testing::Values(Moment::Start, Moment::DamagedStart, Moment::Debiting),
                       ::testing::Values(CompactionStep::ArchiveAppended, CompactionStep::NewFileBegun,
                                         CompactionStep::NewFileWritten, CompactionStep::NewFileSynced,
                                         CompactionStep::Renamed, CompactionStep::FolderSynced)),
    [](const ::testing::TestParamInfo<std::tuple<Moment, CompactionStep>>& info) {
        return std::string(MomentName(std::get<0>(info.param))) + "_" + StepName(std::get<1>(info.param));
    });

} // namespace
