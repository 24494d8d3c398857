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
    using EventHandler = std::function<void(int code, const std::string* notice)>;

    UiCardEventSink(QObject* window, EventHandler handler);

    bool send(CardEvent event) override;
    void post(CardEvent event, std::string notice) override;

private:
    QObject* m_window;
    EventHandler m_handler;
};

} // namespace kavindo
