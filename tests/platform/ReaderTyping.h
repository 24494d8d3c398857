#pragma once

// What the typing tests share: the reader thread on a simulated reader of its
// own, typing every card it reads into a receiving program of another process
// (key-receiver on X11, wayland-key-receiver on Wayland) that writes what it
// gets to a file, with a ".ready" file beside it once it has the focus.
#include "core/CardHolder.h"
#include "reader/ReaderThread.h"
#include "support/ChildProcess.h"
#include "support/Eventually.h"
#include "support/RecordingBeeper.h"
#include "support/RecordingCardEventSink.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kavindo::test {

class ReaderTyping {
protected:
    // Starts the receiving program (its path, then its arguments after the
    // file it writes) and waits until it has the focus.
    void startReceiver(const std::string& program, std::vector<std::string> arguments = {})
    {
        arguments.insert(arguments.begin(), {program, m_received.string()});
        m_receiver = Spawn(arguments);
        ASSERT_GT(m_receiver, 0);
        ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(m_received.string() + ".ready"); }))
            << std::filesystem::path(program).filename().string() << " did not get the focus";
    }

    // Starts the reader thread typing through keys, every card it reads allowed
    // out; configure sets the rest of its parameters first.
    void startReader(std::shared_ptr<KeyOutput> keys, const std::function<void(ScanParams&)>& configure = {})
    {
        std::filesystem::create_directories(m_workDir / "Log");
        ScanParams& p = m_thread.params();
        p.Window = m_window;
        p.Keys = std::move(keys);
        p.Speaker = std::make_shared<RecordingBeeper>();
        p.settings.TimeSpan = 100;
        p.settings.AutoAddEnter = true;
        if (configure)
            configure(p);
        m_window->setHandler([this](CardEvent event, CardHolder&) {
            ScanParams& params = m_thread.params();
            if (event == CardEvent::CARD_EVT_READ)
                params.OutputAllowed = 1;
            params.HandledEvent->set();
        });
        ASSERT_TRUE(StartReaderThread(m_thread));
        m_readerStarted = true;
        p.PauseEvent->reset();
    }

    void stopTyping()
    {
        if (m_readerStarted)
            StopReaderThread(m_thread);
        Stop(m_receiver);
    }

    std::string received() const { return ReadFile(m_received); }

    TempDir m_stateDir;
    ScopedEnv m_stateEnv{"TRELMO_SIM_DIR", m_stateDir.path().string()};
    TempDir m_workDir;
    ScopedCurrentDir m_cwd{m_workDir.path()};
    std::filesystem::path m_received = m_workDir / "received.txt";
    pid_t m_receiver = 0;
    std::shared_ptr<RecordingCardEventSink> m_window = std::make_shared<RecordingCardEventSink>();
    ReaderThread m_thread;

private:
    bool m_readerStarted = false;
};

} // namespace kavindo::test
