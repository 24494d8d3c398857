// Each log record also reaches the system journal with structured fields: the
// fields are read back from a datagram socket standing in for the journal's.
#include "core/Log.h"
#include "platform/posix/SystemJournal.h"

#include "support/Eventually.h"
#include "support/JournalListener.h"
#include "support/TestEnvironment.h"

using namespace kavindo;
using namespace kavindo::test;

namespace {

class SystemJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(m_dir / "Log");
        SetLogForwarding([journal = SystemJournal("scan", "9.8.7")](std::string_view line, int code) {
            journal.send(line, code);
        });
    }
    void TearDown() override { SetLogForwarding({}); }

    std::string logFile() const { return ReadFile(m_dir / "Log" / "ZodoREZO.log"); }

    TempDir m_dir;
    ScopedEnv m_data{"KAVINDO_DATA_DIR", m_dir.path().string()};
    JournalListener m_journal{m_dir / "journal.socket"};
    ScopedEnv m_socket{"KAVINDO_JOURNAL_SOCKET", m_journal.path().string()};
};

TEST_F(SystemJournalTest, RecordCarriesItsCodeMessageIdAndVersion)
{
    WriteLog("数据库无法连接\r\n[unixODBC] could not connect", kLogServiceState);
    const auto& records = m_journal.receive(std::chrono::seconds(30));
    ASSERT_EQ(records.size(), 1u);
    const JournalFields& f = records[0];
    // The same one-line text as the log file, nothing more.
    EXPECT_EQ(f.at("MESSAGE"), "数据库无法连接 / [unixODBC] could not connect");
    EXPECT_NE(logFile().find("|12|" + f.at("MESSAGE") + "\r\n"), std::string::npos) << logFile();
    EXPECT_EQ(f.at("CODE"), "12");
    EXPECT_EQ(f.at("PRIORITY"), "4");
    EXPECT_EQ(f.at("SYSLOG_IDENTIFIER"), "scan");
    EXPECT_EQ(f.at("KAVINDO_VERSION"), "9.8.7");
    EXPECT_EQ(f.at("MESSAGE_ID"), "532029b0231746c38b23d09d8500000c");
    EXPECT_EQ(f.size(), 6u);
}

// One message id per kind of record, so that a journal catalogue or a filter
// can tell them apart; a database error is an error.
TEST_F(SystemJournalTest, EachCodeHasItsOwnMessageId)
{
    WriteLog("a", kLogDatabaseError);
    WriteLog("b", kLogConnection);
    ASSERT_TRUE(Eventually([&] { return m_journal.receive(std::chrono::milliseconds(100)).size() == 2; }));
    const auto& records = m_journal.receive();
    EXPECT_EQ(records[0].at("PRIORITY"), "3");
    EXPECT_EQ(records[1].at("PRIORITY"), "6");
    EXPECT_NE(records[0].at("MESSAGE_ID"), records[1].at("MESSAGE_ID"));
    EXPECT_EQ(records[0].at("MESSAGE_ID").size(), 32u);
}

// A value with a line break goes in the protocol's length-prefixed form.
TEST_F(SystemJournalTest, MultiLineValueTravelsWhole)
{
    SystemJournal("scan", "1").send("first\nsecond", 9);
    const auto& records = m_journal.receive(std::chrono::seconds(30));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].at("MESSAGE"), "first\nsecond");
}

// Without a journal the record still reaches the log file, and nothing hangs.
TEST(SystemJournalAbsent, LogFileStillWritten)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "Log");
    const ScopedEnv data("KAVINDO_DATA_DIR", dir.path().string());
    const ScopedEnv socket("KAVINDO_JOURNAL_SOCKET", (dir / "no-journal.socket").string());
    SetLogForwarding([journal = SystemJournal("scan", "1")](std::string_view line, int code) {
        journal.send(line, code);
    });
    WriteLog("still logged", kLogConnection);
    SetLogForwarding({});
    EXPECT_NE(ReadFile(dir / "Log" / "ZodoREZO.log").find("|10|still logged\r\n"), std::string::npos);
}

} // namespace
