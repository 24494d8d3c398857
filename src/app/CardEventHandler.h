#pragma once

#include "core/CardHolder.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace kavindo {

class CardEventControl;
class CardEventView;
class HolderValidation;
struct Settings;

// Handles one card event on the UI thread: for a new card it runs the
// configured lookup, decides whether the identifier may be typed, and fills
// and shows the information window; it shows notices, carries the hold and
// release of the reader thread, and releases the waiting reader thread.
class CardEventHandler {
public:
    static constexpr int kHideAfterMs = 3500;

    CardEventHandler(const Settings& settings, CardHolder& holder, std::atomic<std::int32_t>& outputAllowed,
                     CardEventView& view, CardEventControl& control, HolderValidation& validation);

    // notice: the text of a posted notice, when the sender gave its own copy;
    // without it a notice shows the holder's status text.
    void handle(int code, const std::string* notice = nullptr);

private:
    void handleNewCard();
    bool runLookup();
    void chooseIdentifier();
    void showInfoWindowIfWanted();
    void commonEnd();

    const Settings& m_settings;
    CardHolder& m_holder;
    std::atomic<std::int32_t>& m_outputAllowed;
    CardEventView& m_view;
    CardEventControl& m_control;
    HolderValidation& m_validation;
};

} // namespace kavindo
