// A server that goes away or never answers: the workstation must not hang,
// the card must be refused with "服务数据库不匹配", and the next card after the
// server's return must connect again by itself.
#include "support/SilentListener.h"
#include "lookup/IdentityConnectionFixture.h"

#include <QElapsedTimer>

#include <chrono>
#include <cstdlib>

using namespace kavindo;
using namespace kavindo::test;

namespace {

class SilentServerTest : public SettingsFixture, public ::testing::WithParamInterface<const char*> {
protected:
    TempDir m_work;
    ScopedCurrentDir m_cwd{m_work.path()};
};

TEST_P(SilentServerTest, AttemptFailsWithinTheLoginTimeOut)
{
    std::filesystem::create_directory(m_work / "Log");
    SilentListener listener;
    OdbcConnectionSettings s;
    s.driver = GetParam();
    s.server = "127.0.0.1";
    s.database = "identity";
    s.user = "kavindo";
    s.password = "secret-password";
    s.attributes = "Port=" + std::to_string(listener.port());
    if (s.driver == kDefaultDBDriver)
        s.attributes += ";TDS_Version=7.3";
    WriteConnectionSettings(s);

    RecordingNoticeDisplay tip;
    IdentityConnection connection(tip);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(connection.ConnectDatabase());
    const qint64 seconds = timer.elapsed() / 1000;

    // Bounded by the login time-out; the upper limit leaves room for a loaded machine.
    EXPECT_GE(seconds, kLoginTimeoutSeconds - 2);
    EXPECT_LT(seconds, kLoginTimeoutSeconds + 25);
    EXPECT_EQ(tip.events(), (std::vector<std::string>{std::string(kTipConnecting), std::string(kTipConnectFailed)}));
    EXPECT_FALSE(connection.DBConnected());
    EXPECT_FALSE(connection.DBConnecting());
    const std::string log = ReadFile(m_work / "Log" / std::string(kLogFileName));
    EXPECT_NE(log.find("|10|正在连接数据库服务器 『127.0.0.1』..."), std::string::npos);
    EXPECT_NE(log.find("|100|"), std::string::npos);
    EXPECT_EQ(log.find(s.password), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SilentServerTest, ::testing::Values("FreeTDS", "PostgreSQL Unicode"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, 4);
                         });

// Only a server can go away: this runs on PostgreSQL alone.
class ServerStopTest : public IdentityConnectionFixture {
protected:
    void TearDown() override
    {
        if (m_stopped)
            std::system(std::getenv("KAVINDO_TEST_PG_START"));
    }

    void stopServer()
    {
        m_database.reset();
        ASSERT_EQ(std::system(std::getenv("KAVINDO_TEST_PG_STOP")), 0);
        m_stopped = true;
    }
    void startServer()
    {
        ASSERT_EQ(std::system(std::getenv("KAVINDO_TEST_PG_START")), 0);
        m_stopped = false;
    }

    bool m_stopped = false;
};

TEST_P(ServerStopTest, LookupFailsAndTheNextCardReconnects)
{
    ASSERT_TRUE(m_connection->ConnectDatabase()) << m_connection->lastError();
    CardHolder before = Card("1001", "50001");
    ASSERT_TRUE(QueryCustomerNew(context(), before));
    ASSERT_EQ(StatusText(before.State), StatusText(HolderStatus::Normal));

    stopServer();
    CardHolder during = Card("1001", "50001");
    EXPECT_FALSE(QueryCustomerNew(context(), during));
    EXPECT_EQ(StatusText(during.State), StatusText(HolderStatus::DbMismatch));
    EXPECT_EQ(m_outputAllowed, 0);
    EXPECT_FALSE(m_connection->DBConnected());
    EXPECT_EQ(m_beeper.tones().size(), 1u);
    EXPECT_NE(logText().find("|100|"), std::string::npos);

    startServer();
    // What the card-event handler does for the next card: connect first, as DBConnected is false.
    ASSERT_TRUE(m_connection->ConnectDatabase()) << m_connection->lastError();
    CardHolder after = Card("1001", "50001");
    EXPECT_TRUE(QueryCustomerNew(context(), after));
    EXPECT_EQ(StatusText(after.State), StatusText(HolderStatus::Normal));
    EXPECT_EQ(m_outputAllowed, 1);
}

INSTANTIATE_TEST_SUITE_P(Server, ServerStopTest, ::testing::Values(Engine::PostgreSQL), EngineParamName);

} // namespace
