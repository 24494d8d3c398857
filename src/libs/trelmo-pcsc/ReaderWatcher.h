#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <winscard.h>

// pcscd's state of one reader, kept by a thread of its own that waits in
// SCardGetStatusChange until the state changes. The program asks for a card
// several times a second; answering from this state costs a mutex instead of
// a round trip to pcscd, and nothing at all is done while no card comes.
namespace trelmo {

class ReaderWatcher {
public:
    // Watches the reader from knownState, the state pcscd last gave for it;
    // nothing when pcscd gives no context for the thread.
    static std::unique_ptr<ReaderWatcher> Start(const std::string& reader, DWORD knownState);

    ReaderWatcher(const ReaderWatcher&) = delete;
    ReaderWatcher& operator=(const ReaderWatcher&) = delete;
    // Cancels the wait and joins the thread.
    ~ReaderWatcher();

    // The reader's latest event state (counter of cards in the upper half), or
    // nothing once the reader or pcscd is gone.
    std::optional<DWORD> state() const;

private:
    ReaderWatcher(SCARDCONTEXT context, std::string reader, DWORD knownState);
    void watch();
    bool stopping() const;

    SCARDCONTEXT m_context;
    const std::string m_reader;
    mutable std::mutex m_mutex;
    std::condition_variable m_finishedChanged;
    DWORD m_state;
    bool m_gone = false;
    bool m_stopping = false;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace trelmo
