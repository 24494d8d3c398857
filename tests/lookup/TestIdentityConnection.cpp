#include "lookup/IdentityDatabaseCheck.h"
#include "lookup/IdentityConnectionFixture.h"

#include <algorithm>

using namespace kavindo;
using namespace kavindo::test;

namespace {

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

const std::string kConnectingLine = "|10|正在连接数据库服务器 『";

class IdentityConnectionTest : public IdentityConnectionFixture {};

TEST_P(IdentityConnectionTest, ConnectsAndTellsTheOperator)
{
    EXPECT_TRUE(m_connection->ConnectDatabase()) << m_connection->lastError();
    EXPECT_TRUE(m_connection->DBConnected());
    EXPECT_FALSE(m_connection->DBConnecting());
    EXPECT_EQ(m_tip.events(), (std::vector<std::string>{std::string(kTipConnecting), std::string(kTipConnected)}));
    const std::string log = logText();
    EXPECT_NE(log.find(kConnectingLine + m_connectionSettings.server + "』...\r\n"), std::string::npos);
    EXPECT_EQ(log.find(m_connectionSettings.user), std::string::npos);
    EXPECT_EQ(log.find(m_connectionSettings.password), std::string::npos);

    CardHolder h = Card("1001", "50001");
    EXPECT_TRUE(QueryCustomerNew(context(), h));
    EXPECT_EQ(h.Name, "张三");
}

TEST_P(IdentityConnectionTest, ConnectingAgainUsesTheNewSettings)
{
    ASSERT_TRUE(m_connection->ConnectDatabase()) << m_connection->lastError();
    // Another database without the identity tables: the lookup now fails there.
    const std::string other = GetParam() == Engine::SQLite ? (m_work / "empty.db").string() : "postgres";
    WriteSetting(kSectionAutoInput, "Database", other);
    ASSERT_TRUE(m_connection->ConnectDatabase()) << m_connection->lastError();

    CardHolder h = Card("1001", "50001");
    EXPECT_FALSE(QueryCustomerNew(context(), h));
    EXPECT_EQ(StatusText(h.State), StatusText(HolderStatus::DbMismatch));
    EXPECT_TRUE(m_connection->DBConnected()) << "a missing table is no lost connection";
}

TEST_P(IdentityConnectionTest, ReconnectEventsOnlyCountWhileConnected)
{
    ASSERT_TRUE(m_connection->ConnectDatabase());
    m_tip.clear();
    for (int i = 0; i < 8; ++i)
        m_connection->OnReconnectEvent();
    EXPECT_EQ(m_connection->ReconnectCount(), 8);
    EXPECT_EQ(Count(logText(), kConnectingLine), 1u);
    EXPECT_EQ(m_tip.events(), std::vector<std::string>(8, RecordingNoticeDisplay::kHidden));
}

TEST_P(IdentityConnectionTest, CheckReportsTheConnection)
{
    EXPECT_EQ(IdentityDatabaseCheck().rfind("identity database: connected (driver ", 0), 0u);
}

KAVINDO_ON_BOTH_ENGINES(IdentityConnectionTest);

// Attempts that fail before any server is reached.
class FailedConnectionTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(m_work / "Log");
        OdbcConnectionSettings s;
        s.driver = "No Such Driver";
        s.server = "db.example";
        s.database = "identity";
        s.user = "kav_reader";
        s.password = "Secret-Pa55";
        WriteConnectionSettings(s);
    }
    std::string logText() const { return ReadFile(m_work / "Log" / std::string(kLogFileName)); }

    TempDir m_work;
    ScopedCurrentDir m_cwd{m_work.path()};
    RecordingNoticeDisplay m_tip;
    IdentityConnection m_connection{m_tip};
};

TEST_F(FailedConnectionTest, EveryMissingSettingStopsTheAttemptAndTheReconnectEvents)
{
    for (const char* key : {"DBServerName", "Database", "DBUSER", "DBPWD"}) {
        SCOPED_TRACE(key);
        const std::string stored = ReadSetting(kSectionAutoInput, key);
        WriteSetting(kSectionAutoInput, key, "");
        IdentityConnection connection(m_tip);
        m_tip.clear();
        EXPECT_FALSE(connection.ConnectDatabase());
        EXPECT_EQ(m_tip.events(), std::vector<std::string>{std::string(kTipConnectFailed)});
        // Still marked as connecting: reconnect events try nothing until another caller tries.
        EXPECT_TRUE(connection.DBConnecting());
        for (int i = 0; i < 7; ++i)
            connection.OnReconnectEvent();
        EXPECT_EQ(connection.ReconnectCount(), 0);
        EXPECT_EQ(m_tip.events().size(), 1u);
        WriteSetting(kSectionAutoInput, key, stored);
    }
    EXPECT_EQ(logText().find(kConnectingLine), std::string::npos);
}

TEST_F(FailedConnectionTest, FailureIsLoggedWithoutCredentials)
{
    EXPECT_FALSE(m_connection.ConnectDatabase());
    EXPECT_EQ(m_tip.events(), (std::vector<std::string>{std::string(kTipConnecting), std::string(kTipConnectFailed)}));
    EXPECT_FALSE(m_connection.DBConnected());
    EXPECT_FALSE(m_connection.DBConnecting());
    const std::string log = logText();
    EXPECT_NE(log.find(kConnectingLine + "db.example』..."), std::string::npos);
    EXPECT_NE(log.find("|100|"), std::string::npos);
    EXPECT_FALSE(m_connection.lastError().empty());
    EXPECT_EQ(log.find("Secret-Pa55"), std::string::npos);
    EXPECT_EQ(log.find("kav_reader"), std::string::npos);
}

TEST_F(FailedConnectionTest, SixthReconnectEventAfterAnAttemptTriesAgain)
{
    ASSERT_FALSE(m_connection.ConnectDatabase());
    m_tip.clear();
    for (int event = 1; event <= 5; ++event)
        m_connection.OnReconnectEvent();
    EXPECT_EQ(Count(logText(), kConnectingLine), 1u);
    EXPECT_EQ(m_tip.events(), std::vector<std::string>(5, RecordingNoticeDisplay::kHidden));

    m_connection.OnReconnectEvent();
    EXPECT_EQ(Count(logText(), kConnectingLine), 2u);
    EXPECT_EQ(m_connection.ReconnectCount(), 0);
    // And again only after six more.
    for (int event = 1; event <= 5; ++event)
        m_connection.OnReconnectEvent();
    EXPECT_EQ(Count(logText(), kConnectingLine), 2u);
}

TEST_F(FailedConnectionTest, CheckShowsTheDriversMessage)
{
    const std::string line = IdentityDatabaseCheck();
    EXPECT_EQ(line.rfind("identity database: not connected (driver No Such Driver, server db.example", 0), 0u) << line;
    EXPECT_NE(line.find("[unixODBC]"), std::string::npos) << line;
    EXPECT_EQ(line.find("Secret-Pa55"), std::string::npos);
}

// A password that ODBC must quote (";", "{", "}", "=") and a wrong one.
class CredentialsTest : public IdentityConnectionFixture {};

TEST_P(CredentialsTest, QuotedPasswordLogsInAndAWrongOneIsNotLogged)
{
    ASSERT_NE(m_connectionSettings.password.find_first_of(";{}"), std::string::npos);
    EXPECT_TRUE(m_connection->ConnectDatabase()) << m_connection->lastError();

    const std::string wrong = "Wrong;Pwd=" + m_connectionSettings.password;
    WriteSetting(kSectionAutoInput, "DBPWD", Scrambled(wrong));
    EXPECT_FALSE(m_connection->ConnectDatabase());
    EXPECT_NE(m_connection->lastError().find("password authentication failed"), std::string::npos)
        << m_connection->lastError();
    const std::string log = logText();
    EXPECT_NE(log.find("|100|"), std::string::npos);
    EXPECT_EQ(log.find("Wrong;Pwd"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Server, CredentialsTest, ::testing::Values(Engine::PostgreSQL), EngineParamName);

} // namespace
