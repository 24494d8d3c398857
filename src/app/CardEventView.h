#pragma once

#include "core/CardHolder.h"

#include <string_view>

namespace kavindo {

// What the card-event handler does to the windows. The main window implements
// it; tests record the calls.
class CardEventView {
public:
    virtual ~CardEventView() = default;

    virtual void placeInfoWindow() = 0;
    virtual void fillInfoWindow(const CardHolder& holder) = 0;
    virtual void hideInfoWindow() = 0;
    virtual void showInfoWindow() = 0;
    // Topmost without moving or sizing, repainted.
    virtual void raiseInfoWindow() = 0;
    virtual void restartHideTimer(int milliseconds) = 0;

    virtual void placeMessageTip() = 0;
    virtual void showMessageTip(std::string_view text) = 0;
    virtual void raiseMessageTip() = 0;
    virtual void hideMessageTip() = 0;
};

} // namespace kavindo
