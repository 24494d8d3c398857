#pragma once

#include "core/CardEventSink.h"
#include "platform/Clipboard.h"
#include "app/UiThreadCall.h"

#include <functional>
#include <string>

namespace kavindo {

// The main window as the reader thread's receiver of card events and owner of
// the clipboard: each call runs on the UI thread, and the reader thread waits
// for it until the window cancels the bridge before stopping the thread.
class QtCardEventSink : public CardEventSink, public Clipboard {
public:
    // The window's handling of one event: a sent event with the holder it
    // concerns, which the handler completes; a posted one with its notice.
    using EventHandler = std::function<void(int code, CardHolder& holder, const std::string* notice)>;
    // Work on the sender's own thread before a sent event reaches the UI
    // thread: the lookup of a new card, which the window must never wait for.
    using Preparation = std::function<void(CardEvent event, CardHolder& holder)>;

    QtCardEventSink(QObject* window, EventHandler handler, Preparation prepare = {});

    std::optional<CardHolder> send(CardEvent event, CardHolder holder) override;
    void post(CardEvent event, std::string notice) override;
    bool setText(std::string_view text) override;

    // Makes every waiting and later call return at once.
    void cancel() { m_call.cancel(); }

private:
    UiThreadCall m_call;
    EventHandler m_handler;
    Preparation m_prepare;
};

} // namespace kavindo
