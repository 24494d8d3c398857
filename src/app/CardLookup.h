#pragma once

#include "core/CardHolder.h"

#include <atomic>
#include <cstdint>

namespace kavindo {

class HolderValidation;
struct Settings;

// What a new card comes to: the holder completed from the configured source,
// whether its identifier may be typed, and which identifier. Runs wherever the
// validation's connections live; it shows nothing.
class CardLookup {
public:
    CardLookup(const Settings& settings, CardHolder& holder, std::atomic<std::int32_t>& outputAllowed);

    void run(HolderValidation& validation);

    // The lookup did not end within its deadline: the card counts as one
    // whose source is out of reach.
    void deadlinePassed();

private:
    bool runLookup(HolderValidation& validation);
    void chooseIdentifier();

    const Settings& m_settings;
    CardHolder& m_holder;
    std::atomic<std::int32_t>& m_outputAllowed;
};

} // namespace kavindo
