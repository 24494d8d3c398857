#pragma once

#include "support/Eventually.h"
#include "support/RecordingBeeper.h"
#include "support/RecordingCardEventSink.h"
#include "support/RecordingClipboard.h"
#include "support/RecordingKeyOutput.h"
#include "reader/ReaderThread.h"
#include "core/CardHolder.h"
#include "support/PrintKeyEvent.h"
#include "support/TestEnvironment.h"
#include "SimState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kavindo::test {

// A reader thread against the simulated reader in a state folder of its own,
// with a window that records its card events and keys that record themselves.
// The window plays its usual part: it allows output for a normal card and sets
// HandledEvent.
class ReaderFixture : public ::testing::Test {
protected:
    ReaderFixture()
    {
        std::filesystem::create_directories(m_workDir / "Log");
        trelmo::ReaderFaults faults;
        faults.logPolls = true;
        trelmo::SaveFaults(m_stateDir.path(), faults);
        ScanParams& p = m_thread.params();
        p.Window = m_window;
        p.Keys = m_keys;
        p.ClipboardOwner = m_clipboard;
        p.Speaker = m_beeper;
        p.settings.TimeSpan = 50; // shorter than a site would use, to keep the tests quick
        m_window->setHandler([this](CardEvent event, CardHolder& holder) { handle(event, holder); });
    }

    // The thread is stopped before anything of the test goes away.
    void TearDown() override { StopReaderThread(m_thread); }

    // The card-event handler of the window, run while the reader thread waits.
    void handle(CardEvent event, CardHolder& holder)
    {
        ScanParams& p = m_thread.params();
        if (event == CardEvent::CARD_EVT_READ && m_allowOutput && holder.State == HolderStatus::Normal)
            p.OutputAllowed = 1;
        if (m_onEvent)
            m_onEvent(event, holder);
        p.HandledEvent->set();
    }

    // Starts the thread with output switched on.
    void start()
    {
        ASSERT_TRUE(StartReaderThread(m_thread));
        m_thread.params().PauseEvent->reset();
    }

    trelmo::SimCard card(std::uint32_t serial = 0x1A2B3C4D) const
    {
        trelmo::SimCard c;
        c.serial = serial;
        c.customer = 1001;
        c.card = 52;
        c.name = "张三";
        c.outid = "S17";
        return c;
    }

    void place(const trelmo::SimCard& c) const { trelmo::SaveCard(m_stateDir.path(), c); }
    void remove() const { trelmo::RemoveCard(m_stateDir.path()); }
    void setFaults(const trelmo::ReaderFaults& faults) const { trelmo::SaveFaults(m_stateDir.path(), faults); }

    std::vector<std::string> calls() const
    {
        std::vector<std::string> lines;
        std::istringstream in(trelmo::ReadCalls(m_stateDir.path()));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    int countCalls(const std::string& line) const
    {
        int n = 0;
        for (const std::string& call : calls())
            n += call == line;
        return n;
    }

    // Waits until the thread has polled the reader this many more times.
    bool pollsPass(int cycles)
    {
        const int target = countCalls("FindCard 0") + countCalls("FindCard 1") + cycles;
        return Eventually([&] { return countCalls("FindCard 0") + countCalls("FindCard 1") >= target; });
    }

    TempDir m_stateDir;
    ScopedEnv m_stateEnv{"TRELMO_SIM_DIR", m_stateDir.path().string()};
    TempDir m_workDir;
    ScopedCurrentDir m_cwd{m_workDir.path()};
    std::shared_ptr<RecordingCardEventSink> m_window = std::make_shared<RecordingCardEventSink>();
    std::shared_ptr<RecordingKeyOutput> m_keys = std::make_shared<RecordingKeyOutput>();
    std::shared_ptr<RecordingClipboard> m_clipboard = std::make_shared<RecordingClipboard>();
    std::shared_ptr<RecordingBeeper> m_beeper = std::make_shared<RecordingBeeper>();
    bool m_allowOutput = true;
    // Set before start(): what else the window does; what it saw, read after a stop.
    std::function<void(CardEvent, CardHolder&)> m_onEvent;
    std::vector<CardHolder> m_seen;
    ReaderThread m_thread;
};

} // namespace kavindo::test
