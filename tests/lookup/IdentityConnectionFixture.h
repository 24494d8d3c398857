#pragma once

#include "core/Log.h"
#include "support/RecordingBeeper.h"
#include "core/Settings.h"
#include "core/CardHolder.h"
#include "core/HolderStatus.h"
#include "support/IdentityDatabase.h"
#include "support/TestEnvironment.h"
#include "lookup/CustomerLookup.h"
#include "lookup/IdentityConnection.h"
#include "support/RecordingNoticeDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

namespace kavindo::test {

// A private settings folder and working folder ("Log", "Photos") per test, the
// identity database loaded afresh on the engine of the test's parameter, and a
// connection object as the main window owns it.
class IdentityConnectionFixture : public SettingsFixture, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL: run through scripts/with-postgres.sh (ctest does)";
        std::filesystem::create_directory(m_work / "Log");
        std::filesystem::create_directory(m_work / "Photos");
        m_connectionSettings = EngineSettings(GetParam(), m_work.path());
        WriteConnectionSettings(m_connectionSettings);
        m_database.emplace(GetParam(), m_connectionSettings);
        m_connection = std::make_unique<IdentityConnection>(m_tip);
    }

    LookupContext context() { return LookupContext{*m_connection, m_settings, m_outputAllowed, m_beeper}; }

    // The record as the reader thread leaves it for a card.
    static CardHolder Card(const std::string& customerId, const std::string& cardNo,
                           HolderStatus cardStatus = HolderStatus::Normal)
    {
        CardHolder h;
        h.CustomerID = customerId;
        h.CardNo = cardNo;
        h.Name = "卡上姓名";
        h.OutID = "CARD-OUTID";
        h.IDCardNo = "CARD-IDCARD";
        h.Barcode = "CARD-BARCODE";
        h.Identifier = "CARD-SERIAL";
        h.State = cardStatus;
        h.MedicalType = -1;
        return h;
    }

    std::string logText() const { return ReadFile(m_work / "Log" / std::string(kLogFileName)); }
    std::filesystem::path photo(const std::string& outId) const { return m_work / "Photos" / (outId + ".jpg"); }

    TempDir m_work;
    ScopedCurrentDir m_cwd{m_work.path()};
    OdbcConnectionSettings m_connectionSettings;
    std::optional<IdentityDatabase> m_database;
    RecordingNoticeDisplay m_tip;
    RecordingBeeper m_beeper;
    Settings m_settings;
    std::atomic<std::int32_t> m_outputAllowed{-1};
    std::unique_ptr<IdentityConnection> m_connection;
};

inline std::string EngineParamName(const ::testing::TestParamInfo<Engine>& info)
{
    return EngineName(info.param);
}

#define KAVINDO_ON_BOTH_ENGINES(suite)                                                                     \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),       \
                             EngineParamName)

} // namespace kavindo::test
