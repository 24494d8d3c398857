#pragma once

#include "platform/Beeper.h"
#include "core/CardEventSink.h"
#include "platform/Clipboard.h"
#include "platform/KeyOutput.h"
#include "platform/ManualResetEvent.h"
#include "core/ServiceStatus.h"
#include "core/Settings.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace kavindo {

// The block the reader thread works from: its controls, the loaded settings and
// the devices it talks to. The main window changes Settings only while no
// reader thread runs; OutputAllowed and the events are the only members both
// threads change while it runs.
//
// Everything the thread uses is held by shared pointer, so that a thread that
// had to be abandoned (stuck in the reader library) keeps what it still uses
// alive after the main window has moved on to a new block.
struct ScanParams {
    ScanParams();
    ScanParams(const ScanParams&) = delete;
    ScanParams& operator=(const ScanParams&) = delete;

    // A block for a new thread: the same settings and devices, fresh events,
    // output not allowed.
    std::shared_ptr<ScanParams> copyForNewThread() const;

    std::shared_ptr<CardEventSink> Window; // the main window, receiver of card events
    std::shared_ptr<ManualResetEvent> StopEvent;
    std::shared_ptr<ManualResetEvent> StoppedEvent;
    std::shared_ptr<ManualResetEvent> PauseEvent;
    std::shared_ptr<ManualResetEvent> HandledEvent;
    Settings settings;                        // FindCardAttempts, IDXComm, TimeSpan, IDType, ...
    std::atomic<std::int32_t> OutputAllowed{0};
    std::shared_ptr<ManualResetEvent> HoldEvent;
    // Once a reader thread has opened the reader; never cleared, and shared by
    // the blocks of later threads. The deduction dialog asks it before using
    // the reader itself.
    std::shared_ptr<std::atomic<bool>> ReaderOpened;
    // The thread's claim on the reader (ReaderOwnership), taken at its start.
    std::uint64_t ReaderOwner = 0;

    std::shared_ptr<KeyOutput> Keys;         // typing into the focused window
    std::shared_ptr<Clipboard> ClipboardOwner; // pasting with the monitor in use
    std::shared_ptr<Beeper> Speaker;          // the workstation's speaker
    std::shared_ptr<ServiceStatus> Status;    // told whether the reader opens; may be empty

    // Every fixed pause of the thread goes through here, so that a benchmark
    // can tell the prescribed waits from the thread's own work.
    std::function<void(std::chrono::milliseconds)> Sleep;
};

} // namespace kavindo
