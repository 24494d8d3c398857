#pragma once

#include "drills/DrillFixture.h"

#include "deduction/PurseDeduction.h"
#include "deduction/RecordingDeductionView.h"
#include "support/IdentityDatabase.h"
#include "trelmo.h"
#include "support/DeductionCard.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace kavindo::test {

inline constexpr std::chrono::milliseconds kDrillDeadline{5000};
inline constexpr LookupDeadlines kDrillDeadlines{kDrillDeadline, kDrillDeadline, kDrillDeadline};
// The program sends waiting records every minute; the drills do not wait that long.
inline constexpr std::chrono::milliseconds kRetry{200};
inline constexpr std::chrono::seconds kLimit{60};

inline std::string EnvText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A workstation on a real PostgreSQL server (scripts/with-postgres.sh) and the
// simulated reader's purses, the deduction as its dialog owns it.
class DeductionDrill : public DrillFixture {
protected:
    void SetUp() override
    {
        if (!PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL: run through scripts/with-postgres.sh (ctest does)";
        m_connection = EngineSettings(Engine::PostgreSQL, m_work.path());
        m_database.emplace(Engine::PostgreSQL, m_connection);
        writeDrillSettings("DBConfirm=6\nTermID=12\n");
        WriteConnectionSettings(m_connection);
    }
    void TearDown() override
    {
        if (m_serverStopped)
            startServer();
        RWD_Close();
    }

    // The card of the drills: 3.00 in the subsidy purse, 8.00 in the account purse.
    static trelmo::SimCard Card() { return DeductionCard(800); }
    trelmo::SimCard cardOnReader() const { return *trelmo::LoadCard(m_stateDir.path()); }

    // The program at its start, with the deduction as its dialog owns it.
    void startWorkstation()
    {
        startController(kDrillDeadlines, kRetry);
        ASSERT_EQ(RWD_Open(), 0);
        m_deduction = std::make_unique<PurseDeduction>(m_messages, m_controller->journal(), m_controller->records(),
                                                       m_controller->settings());
    }
    int readAndDeduct(const std::string& amount)
    {
        if (m_deduction->ReadCard() != 1)
            return -1;
        m_messages.messages.clear();
        m_deduction->AmountText = amount;
        return m_deduction->Deduct();
    }
    bool waitUntilNothingWaits()
    {
        return turnUntil([&] { return m_controller->status().waitingRecords() == 0; }, kLimit);
    }

    void stopServer()
    {
        ASSERT_EQ(std::system(std::getenv("KAVINDO_TEST_PG_STOP")), 0);
        m_serverStopped = true;
    }
    void startServer()
    {
        ASSERT_EQ(std::system(std::getenv("KAVINDO_TEST_PG_START")), 0);
        m_serverStopped = false;
    }

    // Runs statements with psql, on a connection of their own; the output without its last line end.
    std::string psql(const std::string& sql) const
    {
        WriteFile(m_work / "drill.sql", sql);
        const std::string command = "PGPASSWORD='" + EnvText("KAVINDO_TEST_PG_PASSWORD") + "' psql -q -tA -h 127.0.0.1 -p " +
                                    EnvText("KAVINDO_TEST_PG_PORT") + " -U " + EnvText("KAVINDO_TEST_PG_USER") + " -d " +
                                    EnvText("KAVINDO_TEST_PG_DATABASE") + " -v ON_ERROR_STOP=1 -f " +
                                    (m_work / "drill.sql").string();
        std::string output;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe))
                output += buffer;
            ::pclose(pipe);
        }
        while (!output.empty() && output.back() == '\n')
            output.pop_back();
        return output;
    }
    // The rows by purse: "WalletType|OpFare|rows" per line.
    std::string rows() const
    {
        return psql("SELECT WalletType, OpFare, COUNT(*) FROM Rec_Cust_Acc GROUP BY WalletType, OpFare "
                    "ORDER BY WalletType DESC;");
    }

    OdbcConnectionSettings m_connection;
    std::optional<IdentityDatabase> m_database;
    RecordingDeductionView m_messages;
    std::unique_ptr<PurseDeduction> m_deduction;
    bool m_serverStopped = false;
};

} // namespace kavindo::test
