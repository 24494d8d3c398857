#pragma once

#include "core/CardEventSink.h"

#include <functional>
#include <string>

class QObject;

namespace kavindo {

// The main window as the receiver of card events from its own windows (the
// deduction dialog): they already run on the UI thread, so a sent event is
// handled at once and a posted one when the event loop comes to it.
class UiCardEventSink : public CardEventSink {
public:
    // The window's handling of one event: a sent event with the holder it
    // concerns, which the handler completes; a posted one with its notice.
    using EventHandler = std::function<void(int code, CardHolder& holder, const std::string* notice)>;

    UiCardEventSink(QObject* window, EventHandler handler);

    std::optional<CardHolder> send(CardEvent event, CardHolder holder) override;
    void post(CardEvent event, std::string notice) override;

private:
    QObject* m_window;
    EventHandler m_handler;
};

} // namespace kavindo
