#pragma once

#include "core/CardHolder.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kavindo {

// The card events the main window handles, by code.
enum class CardEvent : std::int32_t {
    CARD_EVT_READ = 0,      // a new card read: look up, decide, show
    CARD_EVT_SAME = 1,      // the card still lies on the reader: show the window again
    CARD_EVT_NOTICE = 2,    // a notice for the message tip
    CARD_EVT_RECONNECT = 4, // count towards a database reconnection
    CARD_EVT_HOLD = 5,      // keep the reader thread off the reader
    CARD_EVT_RELEASE = 6,   // let it poll again
    CARD_EVT_BARCODE = 7,   // ask the holder to renew the barcode
};

// The main window as the reader thread sees it. The reader thread never touches
// a widget: it hands events to this sink, which the window implements.
class CardEventSink {
public:
    virtual ~CardEventSink() = default;

    // Delivers the event with a copy of the holder it concerns (the card of
    // CARD_EVT_READ and CARD_EVT_SAME; an empty one for the others) and returns
    // once the window has handled it, with the holder as the window completed
    // it: the lookup's findings and the identifier to type. Nothing when the
    // event could not be delivered (the window is gone or going): the thread
    // then drops the rest of its cycle. Must not block for good once the window
    // has stopped waiting for this thread.
    virtual std::optional<CardHolder> send(CardEvent event, CardHolder holder) = 0;

    // Queues the event and returns at once. A notice carries its own text.
    virtual void post(CardEvent event, std::string notice) = 0;
};

} // namespace kavindo
