#include "core/Log.h"
#include "lookup/DatabaseErrorLog.h"

#include "support/TestEnvironment.h"

#include <QSqlError>

#include <fcntl.h>
#include <sys/file.h>

#include <ctime>

using namespace kavindo;
using kavindo::test::ReadFile;
using kavindo::test::WriteFile;
using Clock = std::chrono::system_clock;
namespace fs = std::filesystem;

namespace {

// A local time as a time point, so that expected stamps do not depend on the zone.
Clock::time_point LocalMoment(int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return Clock::from_time_t(std::mktime(&local));
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(m_dir / "Log"); }

    fs::path log() const { return m_dir / "Log" / "ZodoREZO.log"; }
    fs::path stamped(const std::string& stamp) const { return m_dir / "Log" / ("ZodoREZO" + stamp + ".log"); }
    std::size_t filesInLog() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_dir / "Log"), {}));
    }

    kavindo::test::TempDir m_dir;
    kavindo::test::ScopedCurrentDir m_cwd{m_dir.path()};
    const Clock::time_point m_moment = LocalMoment(2010, 3, 15, 14, 30, 0);
};

TEST_F(LogTest, RecordLineHasTimeCodeTextAndCrLf)
{
    EXPECT_EQ(WriteLog("正在连接数据库服务器 『db1』...", kLogConnection, m_moment), 1);
    EXPECT_EQ(WriteLog("line one", kLogDatabaseError, m_moment + std::chrono::seconds(5)), 1);
    EXPECT_EQ(ReadFile(log()), "2010-03-15 14:30:00|10|正在连接数据库服务器 『db1』...\r\n"
                               "2010-03-15 14:30:05|100|line one\r\n");
}

// A driver's message comes with line breaks of its own; the record stays on one
// line so that every line of the log starts with its time and code.
TEST_F(LogTest, LineBreaksInsideARecordBecomeSlashes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"line one\nline two", "line one / line two"},
        {"line one\r\nline two\r\n", "line one / line two"},
        {"one\rtwo\n\nthree", "one / two / three"},
        {"\n", ""},
    };
    std::string expected;
    for (const auto& [text, written] : cases) {
        WriteLog(text, kLogDatabaseError, m_moment);
        expected += "2010-03-15 14:30:00|100|" + written + "\r\n";
    }
    EXPECT_EQ(ReadFile(log()), expected);
}

TEST_F(LogTest, WithoutTheLogFolderTheRecordIsDroppedQuietly)
{
    fs::remove(m_dir / "Log");
    EXPECT_EQ(WriteLog("lost", kLogPicture, m_moment), 1);
    EXPECT_FALSE(fs::exists(m_dir / "Log"));
}

TEST_F(LogTest, RotatesOnlyAbove800000Bytes)
{
    WriteFile(log(), std::string(kLogRotateAbove, 'x'));
    WriteLog("first", 9, m_moment);
    EXPECT_EQ(filesInLog(), 1u) << "a log of exactly 800000 bytes is appended to";
    const std::string grown = ReadFile(log());
    EXPECT_GT(grown.size(), kLogRotateAbove);

    WriteLog("second", 9, m_moment);
    EXPECT_EQ(ReadFile(stamped("20100315143000")), grown);
    EXPECT_EQ(ReadFile(log()), "2010-03-15 14:30:00|9|second\r\n");
}

TEST_F(LogTest, SecondRotationInTheSameSecondReplacesTheCopy)
{
    WriteFile(log(), std::string(kLogRotateAbove + 1, 'a'));
    WriteLog("one", 9, m_moment);
    WriteFile(log(), std::string(kLogRotateAbove + 1, 'b'));
    WriteLog("two", 9, m_moment);
    EXPECT_EQ(ReadFile(stamped("20100315143000")), std::string(kLogRotateAbove + 1, 'b'));
    EXPECT_EQ(filesInLog(), 2u);
}

TEST_F(LogTest, FailedCopyKeepsAppendingToTheLog)
{
    const std::string big(kLogRotateAbove + 1, 'x');
    WriteFile(log(), big);
    // A folder in the copy's place makes the copy fail.
    fs::create_directory(stamped("20100315143000"));
    WriteFile(stamped("20100315143000") / "occupied", "");
    WriteLog("kept", 9, m_moment);
    EXPECT_EQ(ReadFile(log()), big + "2010-03-15 14:30:00|9|kept\r\n");

    fs::remove_all(stamped("20100315143000"));
    WriteLog("rotated", 9, m_moment + std::chrono::seconds(1));
    EXPECT_EQ(ReadFile(stamped("20100315143001")), big + "2010-03-15 14:30:00|9|kept\r\n");
}

TEST_F(LogTest, LockedLogStillGetsTheRecord)
{
    WriteFile(log(), "");
    const int holder = ::open(log().c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    WriteLog("while locked", 9, m_moment);
    ::close(holder);
    EXPECT_EQ(ReadFile(log()), "2010-03-15 14:30:00|9|while locked\r\n");
}

TEST_F(LogTest, CleanUpCountsWholeDaysSinceCreation)
{
    WriteFile(m_dir / "Log" / "old.txt", "x");
    fs::create_directory(m_dir / "Log" / "folder");
    WriteFile(log(), "current");
    const auto now = Clock::now();
    using namespace std::chrono_literals;

    CleanOldLogs("Log/", 5, now + 24h * 5 + 23h + 59min);
    EXPECT_TRUE(fs::exists(m_dir / "Log" / "old.txt")) << "five whole days and a bit is still five";

    CleanOldLogs("Log/", 5, now + 24h * 6 + 1min);
    EXPECT_FALSE(fs::exists(m_dir / "Log" / "old.txt"));
    EXPECT_TRUE(fs::exists(log())) << "the current log is never removed";
    EXPECT_TRUE(fs::exists(m_dir / "Log" / "folder"));
}

TEST_F(LogTest, RotationRemovesCopiesOlderThanFiveDays)
{
    WriteFile(m_dir / "Log" / "ZodoREZO20000101000000.log", "ancient");
    WriteFile(log(), std::string(kLogRotateAbove + 1, 'x'));
    using namespace std::chrono_literals;
    const auto later = Clock::now() + 24h * 7;
    WriteLog("after a week", 9, later);
    EXPECT_FALSE(fs::exists(m_dir / "Log" / "ZodoREZO20000101000000.log"));
    EXPECT_EQ(filesInLog(), 2u) << "the log and today's copy";
}

TEST_F(LogTest, DatabaseErrorIsLoggedWithItsDescription)
{
    LogComError(QSqlError("[unixODBC][FreeTDS]Unable to connect", "Login timeout expired",
                          QSqlError::ConnectionError, "HYT00"));
    const std::string text = ReadFile(log());
    EXPECT_NE(text.find("|100|"), std::string::npos);
    EXPECT_NE(text.find("Login timeout expired"), std::string::npos);
    EXPECT_NE(text.find("Unable to connect"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\r\n"));
}

} // namespace
