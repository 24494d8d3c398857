#pragma once

#include "app/CardEventView.h"
#include "app/ScanController.h"
#include "deduction/DeductionJournal.h"
#include "deduction/RecordForwarding.h"
#include "core/CardHolder.h"
#include "platform/Desktop.h"
#include "platform/ForegroundGuard.h"
#include "support/EventLoopWatch.h"
#include "support/EventuallyHandlingEvents.h"
#include "support/RecordingBeeper.h"
#include "support/RecordingKeyOutput.h"
#include "support/TestEnvironment.h"
#include "support/RecordingNoticeDisplay.h"
#include "SimState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace kavindo::test {

// What the controller shows: the holders it fills the information window with.
class RecordingView : public CardEventView {
public:
    std::vector<CardHolder> filled;

    void placeInfoWindow() override {}
    void fillInfoWindow(const CardHolder& holder) override { filled.push_back(holder); }
    void hideInfoWindow() override {}
    void showInfoWindow() override {}
    void raiseInfoWindow() override {}
    void restartHideTimer(int) override {}
    void placeMessageTip() override {}
    void showMessageTip(std::string_view) override {}
    void raiseMessageTip() override {}
    void hideMessageTip() override {}
};

class StillFocus : public ForegroundGuard {
public:
    void keepFocusAway() override {}
};

// The program's controller without windows: a real reader thread on the
// simulated reader, the real lookups, this thread as the window's thread.
class DrillFixture : public SettingsFixture {
protected:
    DrillFixture() { std::filesystem::create_directories(m_work / "Log"); }
    ~DrillFixture() override
    {
        if (m_controller)
            m_controller->shutdown();
    }

    // The settings file with what every drill uses and the drill's own keys.
    void writeDrillSettings(const std::string& keys) const
    {
        writeSettings("[AUTOINPUT]\nIDType=4\nTimeSpan=50\nSHOW=true\nInputOnDBFail=1\n" + keys);
    }

    void start(LookupDeadlines deadlines, std::chrono::milliseconds recordRetry = ScanController::kRecordRetry)
    {
        startController(deadlines, recordRetry);
        ASSERT_TRUE(m_controller->startReader());
        m_controller->setOutput(true);
    }

    // The controller without its reader thread, as at the program's start.
    void startController(LookupDeadlines deadlines, std::chrono::milliseconds recordRetry)
    {
        Desktop desktop;
        desktop.speaker = m_beeper;
        desktop.keys = m_keys;
        desktop.focus = std::make_shared<StillFocus>();
        m_controller = std::make_unique<ScanController>(desktop, m_view, m_tip, &m_context, deadlines, recordRetry);
        m_controller->loadSettings();
        m_controller->connectDatabase();
    }

    // Lays a card with its own serial on the reader, as a new card.
    void present(std::int32_t customer, std::int32_t card)
    {
        trelmo::SimCard c;
        c.serial = ++m_serial;
        c.customer = customer;
        c.card = card;
        c.name = "卡上姓名";
        c.outid = "S2024001";
        trelmo::SaveCard(m_stateDir.path(), c);
    }

    // Turns the event loop until the controller has shown count cards.
    bool waitForCards(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        return turnUntil([&] { return m_view.filled.size() >= count; }, limit);
    }

    bool turnUntil(const std::function<bool()>& done, std::chrono::seconds limit)
    {
        m_watch.resume();
        return EventuallyHandlingEvents(done, limit);
    }

    const CardHolder& lastShown() const { return m_view.filled.back(); }

    // A purse write of the card, journalled as the deduction does it.
    std::int64_t journalWrite(std::int32_t opCount)
    {
        PurseIntent intent;
        intent.serial = "00000007";
        intent.amount = 500;
        intent.balanceRead = 1000;
        intent.countRead = opCount - 1;
        intent.opdt = QDateTime::currentDateTime();
        intent.termId = 12;
        intent.customerId = 1001;
        intent.cardNo = 50001;
        const std::int64_t id = m_controller->journal().recordIntent(intent).value();
        m_controller->journal().recordWritten(id, 42, 41);
        return id;
    }

    // Stores a deduction record as the dialog does, the wait counted as the window's.
    bool storeRecord(std::int64_t id)
    {
        m_watch.resume();
        return m_controller->records().forward(id);
    }
    std::string logText() const { return ReadFile(m_work / "Log" / "ZodoREZO.log"); }

    TempDir m_work;
    ScopedCurrentDir m_cwd{m_work.path()};
    ScopedEnv m_dataEnv{"KAVINDO_DATA_DIR", m_work.path().string()};
    TempDir m_stateDir;
    ScopedEnv m_stateEnv{"TRELMO_SIM_DIR", m_stateDir.path().string()};
    QObject m_context;
    RecordingView m_view;
    RecordingNoticeDisplay m_tip;
    std::shared_ptr<RecordingBeeper> m_beeper = std::make_shared<RecordingBeeper>();
    std::shared_ptr<RecordingKeyOutput> m_keys = std::make_shared<RecordingKeyOutput>();
    EventLoopWatch m_watch;
    std::unique_ptr<ScanController> m_controller;
    std::uint32_t m_serial = 0x5000;
};

} // namespace kavindo::test
