#pragma once

namespace kavindo {

// What the card-event handler does beside the windows: to the keyboard focus,
// to the waiting reader thread and to the identity database. The controller implements it; tests
// record the calls.
class CardEventControl {
public:
    virtual ~CardEventControl() = default;

    // Makes sure typed keys go to the application the user works in, not to us.
    virtual void keepFocusAway() = 0;
    virtual void setHold(bool hold) = 0;
    // Lets the reader thread go on with the card it sent.
    virtual void setHandled() = 0;
    // A request from the reader thread to reconnect: counted, and acted on now and then.
    virtual void reconnectDatabase() = 0;
};

} // namespace kavindo
