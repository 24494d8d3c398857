#pragma once

namespace kavindo {

// The codes the reader thread, the deduction dialog and outside programs send
// to the main window with a card event.
enum CardEventCode : int {
    CARD_EVT_READ = 0,
    CARD_EVT_SAME = 1,
    CARD_EVT_NOTICE = 2,
    CARD_EVT_RECONNECT = 4,
    CARD_EVT_HOLD = 5,
    CARD_EVT_RELEASE = 6,
    CARD_EVT_BARCODE = 7,
};

// Key codes that hold and release the reader thread when they reach the main window.
inline constexpr int kHoldKeyOn = 50501;
inline constexpr int kHoldKeyOff = 50502;

} // namespace kavindo
