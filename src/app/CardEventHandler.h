#pragma once

#include "core/CardHolder.h"

#include <string>

namespace kavindo {

class CardEventControl;
class CardEventView;
struct Settings;

// Handles one card event on the UI thread: a new card, already looked up, fills
// and shows the information window; it shows notices, carries the hold and
// release of the reader thread and the reconnect requests, and releases the
// waiting reader thread.
class CardEventHandler {
public:
    static constexpr int kHideAfterMs = 3500;

    CardEventHandler(const Settings& settings, const CardHolder& holder, CardEventView& view,
                     CardEventControl& control);

    // notice: the text of a posted notice, when the sender gave its own copy;
    // without it a notice shows the holder's status text.
    void handle(int code, const std::string* notice = nullptr);

private:
    void handleNewCard();
    void showInfoWindowIfWanted();
    void commonEnd();

    const Settings& m_settings;
    const CardHolder& m_holder;
    CardEventView& m_view;
    CardEventControl& m_control;
};

} // namespace kavindo
