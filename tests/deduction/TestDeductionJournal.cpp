// The journal of purse writes on its own: what survives a restart, and what a
// damaged file costs (nothing that was complete).
#include "deduction/DeductionJournal.h"
#include "deduction/JournalIntent.h"
#include "deduction/JournalReport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

using namespace kavindo;
using namespace kavindo::test;

namespace {

std::vector<std::int64_t> Ids(const std::vector<JournalRecord>& records)
{
    std::vector<std::int64_t> ids;
    for (const JournalRecord& record : records)
        ids.push_back(record.id);
    return ids;
}

class JournalTest : public ::testing::Test {
protected:
    // Three writes: one stored, one written and waiting, one whose outcome is unknown.
    void writeThree()
    {
        DeductionJournal journal(m_path);
        const std::int64_t stored = *journal.recordIntent(Intent(100, 50001));
        journal.recordWritten(stored, 11, 1);
        journal.recordStored(stored);
        const std::int64_t waiting = *journal.recordIntent(Intent(200, 50002));
        journal.recordWritten(waiting, 22, 2);
        journal.recordDeferred(waiting, "server closed the connection");
        journal.recordIntent(Intent(300, 50003));
    }

    std::vector<std::filesystem::path> damagedFiles() const
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.path()))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                files.push_back(entry.path());
        return files;
    }

    TempDir m_dir;
    std::filesystem::path m_path = m_dir.path() / "Deductions.journal";
};

TEST_F(JournalTest, WaitingWritesSurviveARestartWithEverythingTheirRowsNeed)
{
    writeThree();
    struct stat st{};
    ASSERT_EQ(::stat(m_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "owner only";

    DeductionJournal journal(m_path);
    EXPECT_TRUE(journal.problem().empty()) << journal.problem();
    const std::vector<JournalRecord> waiting = journal.waiting();
    ASSERT_EQ(Ids(waiting), (std::vector<std::int64_t>{2, 3})) << "oldest first, the stored one done";
    EXPECT_EQ(waiting[0].outcome, WriteOutcome::Written);
    EXPECT_EQ(waiting[0].tac, 22);
    EXPECT_EQ(waiting[0].samTradeNo, 2);
    EXPECT_EQ(waiting[0].whyNotStored, "server closed the connection");
    EXPECT_EQ(waiting[0].intent.cardAsn, -81985529216486895);
    EXPECT_EQ(waiting[0].intent.opdt, Intent(0, 0).opdt);
    EXPECT_EQ(waiting[0].record().oddFare, 800);
    EXPECT_EQ(waiting[0].record().opCount, 5);
    EXPECT_EQ(waiting[1].outcome, WriteOutcome::Unknown);
    EXPECT_EQ(Ids(journal.unknownOutcomes("00C0FFEE")), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(*journal.recordIntent(Intent(400, 50004)), 4) << "ids go on from the file";
    const DeductionJournal second(m_path);
    EXPECT_FALSE(second.writable()) << "a second copy of the program leaves the journal alone";
    EXPECT_EQ(second.problem(), "in use by another copy of the program");
    EXPECT_EQ(second.waitingCount(), 3u) << "it reads what the first wrote: 2, 3 and 4 wait";

    const std::string report = JournalReport(m_path).text;
    EXPECT_NE(report.find("records waiting: 3"), std::string::npos) << report;
    EXPECT_NE(report.find("card 50002 (serial 00C0FFEE)  account purse  2.00  2026-03-04 10:20:30  server closed"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("card 50003 (serial 00C0FFEE)  account purse  3.00  2026-03-04 10:20:30  write outcome unknown"),
              std::string::npos)
        << report;
}

struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
    std::vector<std::int64_t> waitingAfter; // the complete writes still waiting
};

class DamagedJournalTest : public JournalTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedJournalTest, IsReportedKeptAsItWasAndLosesNothingComplete)
{
    writeThree();
    std::string bytes = ReadFile(m_path);
    GetParam().apply(bytes);
    WriteFile(m_path, bytes);

    std::vector<std::filesystem::path> kept;
    std::int64_t next = 0;
    {
        DeductionJournal journal(m_path);
        EXPECT_FALSE(journal.problem().empty());
        kept = damagedFiles();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadFile(kept[0]), bytes) << "the damaged file is never written";
        EXPECT_EQ(Ids(journal.waiting()), GetParam().waitingAfter);

        next = *journal.recordIntent(Intent(500, 50005));
        journal.recordWritten(next, 55, 5);
        EXPECT_EQ(ReadFile(kept[0]), bytes) << "new entries go to the fresh file";
    }
    DeductionJournal reopened(m_path);
    EXPECT_TRUE(reopened.problem().empty()) << reopened.problem();
    std::vector<std::int64_t> expected = GetParam().waitingAfter;
    expected.push_back(next);
    EXPECT_EQ(Ids(reopened.waiting()), expected);
    EXPECT_EQ(reopened.find(2)->tac, 22) << "the written result came along";

    const JournalReportText report = JournalReport(m_path);
    EXPECT_NE(report.text.find("damaged journal kept: " + kept[0].string()), std::string::npos) << report.text;
}

std::size_t LineStart(const std::string& bytes, int line)
{
    std::size_t at = 0;
    for (int i = 0; i < line; ++i)
        at = bytes.find('\n', at) + 1;
    return at;
}

// An entry with the checksum the journal checks: the CRC-32 (IEEE) of the
// line up to and including its last tab.
std::string Checked(const std::string& line)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : line) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1u ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", ~crc);
    return line + hex + '\n';
}

INSTANTIATE_TEST_SUITE_P(
    Journal, DamagedJournalTest,
    ::testing::Values(
        // The last entry (the third write's intent) cut off by a power cut: that write never began.
        Damage{"TruncatedLastEntry", [](std::string& b) { b.resize(b.size() - 7); }, {2}},
        // A flipped byte in the first write's "stored": it is sent again, and the database finds its row.
        Damage{"FlippedByteInAStoredMark", [](std::string& b) { b[LineStart(b, 2) + 3] ^= 0x20; }, {1, 2, 3}},
        // A flipped byte in the last line: the rest is whole.
        Damage{"FlippedByteInTheLastEntry", [](std::string& b) { b[b.size() - 20] ^= 0x01; }, {2}},
        // A whole entry whose id is beyond any that can be given: the ids after it could not be counted.
        Damage{"IdBeyondCounting",
               [](std::string& b) { b += Checked("stored\t99999999999999999999\t2026-03-04T10:20:31\t"); }, {2, 3}},
        Damage{"IdNotANumber", [](std::string& b) { b += Checked("stored\t2x\t2026-03-04T10:20:31\t"); }, {2, 3}}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

} // namespace
