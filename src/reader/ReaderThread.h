#pragma once

#include "reader/ScanParams.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace kavindo {

// The program's reader thread and the block it works from. At most one
// thread runs at a time.
//
// A thread that does not stop within 2500 ms (stuck in the reader library) is
// abandoned: it keeps its block, events and devices alive, and the program
// goes on with a fresh copy of the block, so nothing it still reads is changed
// or freed under it. Take params() afresh after every stop for that reason.
// When it wakes it leaves the reader open: a later thread owns it by then.
class ReaderThread {
public:
    ReaderThread();
    ~ReaderThread();
    ReaderThread(const ReaderThread&) = delete;
    ReaderThread& operator=(const ReaderThread&) = delete;

    ScanParams& params() { return *m_params; }
    const ScanParams& params() const { return *m_params; }
    bool running() const { return m_thread.joinable(); }

private:
    friend bool StartReaderThread(ReaderThread& thread);
    friend int StopReaderThread(ReaderThread& thread, const std::function<void()>& whileWaiting);

    std::shared_ptr<ScanParams> m_params;
    std::shared_ptr<std::atomic<int>> m_threadId;
    std::thread m_thread;
};

// Creates the events (StopEvent, StoppedEvent reset, PauseEvent, HandledEvent
// set, a new HoldEvent reset), takes over the reader and starts
// ReaderThreadProc with priority above normal. On success beeps 800 Hz for
// 350 ms and returns true; false when the thread cannot be created, has no
// window to report to, or one already runs.
bool StartReaderThread(ReaderThread& thread);

// Sets StopEvent, lowers the thread's priority and waits up to 2500 ms for
// StoppedEvent; a thread that does not answer is abandoned (the reader stays
// open then). In every case beeps 800 Hz for 350 ms and returns 1.
//
// The thread may be blocked in a send to the window at that moment, and the
// window's thread is the one waiting here. whileWaiting, when given, is called
// every 10 ms of the wait to deliver such pending card events, so that the
// thread can finish its cycle and stop instead of being abandoned.
int StopReaderThread(ReaderThread& thread, const std::function<void()>& whileWaiting = {});

} // namespace kavindo
