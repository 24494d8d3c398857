// The staff check against BASE_EMP on SQLite and PostgreSQL through ODBC.
#include "core/Log.h"
#include "lookup/CheckLogIn.h"
#include "support/StaffDatabase.h"
#include "support/SilentListener.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kavindo;
using namespace kavindo::test;

namespace {

class CheckLogInTest : public SettingsFixture, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL: run through scripts/with-postgres.sh (ctest does)";
        std::filesystem::create_directory(m_work / "Log");
        m_staffSettings = StaffSettings(GetParam(), m_work.path());
        WriteStaffSettings(m_staffSettings);
        m_database.emplace(m_staffSettings);
        AddStaff(*m_database);
    }

    std::string logText() const { return ReadFile(m_work / "Log" / std::string(kLogFileName)); }

    TempDir m_work;
    ScopedCurrentDir m_cwd{m_work.path()};
    StaffConnectionSettings m_staffSettings;
    std::optional<StaffDatabase> m_database;
};

struct Attempt {
    const char* what;
    const char* code;
    const char* password;
    LoginOutcome outcome;
    std::int32_t cardNo;
};

const Attempt kAttempts[] = {
    {"right code and password", "1001", "right-pass", LoginOutcome::LoggedIn, 70001},
    {"wrong password", "1001", "right-pass-not", LoginOutcome::NoMatch, -1},
    {"password differing in case", "1001", "Right-Pass", LoginOutcome::NoMatch, -1},
    {"unknown code", "9999", "right-pass", LoginOutcome::NoMatch, -1},
    {"password with quotes, exact", "1002", "it's \"quoted\"", LoginOutcome::LoggedIn, 70002},
    {"password with quotes, other row", "1001", "it's \"quoted\"", LoginOutcome::NoMatch, -1},
    {"SQL clause as password of another row", "1001", "x' OR '1'='1", LoginOutcome::NoMatch, -1},
    {"SQL clause as password, exact", "1003", "x' OR '1'='1", LoginOutcome::LoggedIn, 70003},
    {"SQL clause as staff code", "x' OR 1=1 --", "anything", LoginOutcome::NoMatch, -1},
    {"Chinese password", "1007", "值班口令", LoginOutcome::LoggedIn, 70007},
    {"EMPCARDNO 0", "1004", "zero-card", LoginOutcome::NoMatch, -1},
    {"EMPCARDNO NULL", "1005", "null-card", LoginOutcome::NoMatch, -1},
    {"EMPCARDNO negative", "1006", "negative-card", LoginOutcome::NoMatch, -1},
    {"empty staff code", "", "right-pass", LoginOutcome::EmptyInput, -1},
    {"empty password", "1001", "", LoginOutcome::EmptyInput, -1},
};

TEST_P(CheckLogInTest, AttemptsMatchOnlyTheExactRow)
{
    for (const Attempt& attempt : kAttempts) {
        SCOPED_TRACE(attempt.what);
        const LoginResult result = CheckLogIn(attempt.code, attempt.password);
        EXPECT_EQ(result.outcome, attempt.outcome) << result.error;
        EXPECT_EQ(result.cardNo, attempt.cardNo);
    }
    // Nothing of an attempt that went through is logged.
    EXPECT_EQ(logText(), "");
}

TEST_P(CheckLogInTest, SettingsAreReadAnewAtEveryAttempt)
{
    StaffConnectionSettings wrong = m_staffSettings;
    wrong.server = GetParam() == Engine::SQLite ? (m_work / "elsewhere.db").string() : "127.0.0.2";
    WriteStaffSettings(wrong);
    EXPECT_EQ(CheckLogIn("1001", "right-pass").outcome, LoginOutcome::DatabaseFailed);

    WriteStaffSettings(m_staffSettings);
    EXPECT_EQ(CheckLogIn("1001", "right-pass").outcome, LoginOutcome::LoggedIn);
}

TEST_P(CheckLogInTest, MissingTableIsADatabaseFailureLoggedWithoutPasswords)
{
    m_database->exec(QStringLiteral("DROP TABLE BASE_EMP"));
    const LoginResult result = CheckLogIn("1001", "right-pass");
    EXPECT_EQ(result.outcome, LoginOutcome::DatabaseFailed);
    EXPECT_EQ(result.cardNo, -1);
    EXPECT_FALSE(result.error.empty());
    const std::string log = logText();
    EXPECT_NE(log.find("|100|"), std::string::npos);
    EXPECT_EQ(log.find("right-pass"), std::string::npos);
    EXPECT_EQ(log.find(m_staffSettings.password), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Engines, CheckLogInTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<Engine>& info) { return EngineName(info.param); });

// Connection failures need no server of ours.
class StaffServerDownTest : public SettingsFixture {
protected:
    void SetUp() override { std::filesystem::create_directory(m_work / "Log"); }

    std::string logText() const { return ReadFile(m_work / "Log" / std::string(kLogFileName)); }

    TempDir m_work;
    ScopedCurrentDir m_cwd{m_work.path()};
};

TEST_F(StaffServerDownTest, EmptyInputNeverReachesTheDatabase)
{
    WriteStaffSettings(StaffPostgresAtPort(RefusedPort()));
    EXPECT_EQ(CheckLogIn("", "typed-secret").outcome, LoginOutcome::EmptyInput);
    EXPECT_EQ(CheckLogIn("1001", "").outcome, LoginOutcome::EmptyInput);
    EXPECT_EQ(logText(), "");
}

TEST_F(StaffServerDownTest, UnreachableServerIsADatabaseFailureLoggedWithoutPasswords)
{
    WriteStaffSettings(StaffPostgresAtPort(RefusedPort()));
    const LoginResult result = CheckLogIn("1001", "typed-secret");
    EXPECT_EQ(result.outcome, LoginOutcome::DatabaseFailed);
    const std::string log = logText();
    EXPECT_NE(log.find("|100|"), std::string::npos);
    EXPECT_EQ(log.find("typed-secret"), std::string::npos);
    EXPECT_EQ(log.find("db-secret-password"), std::string::npos);
    EXPECT_EQ(result.error.find("db-secret-password"), std::string::npos);
}

} // namespace
