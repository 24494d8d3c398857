#include "platform/alsa/AlsaBeeper.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kavindo {
namespace {

using std::chrono::steady_clock;

// With or without a sound card, a tone never holds the caller: the reader
// thread beeps in the middle of a polling cycle.
TEST(AlsaBeeperTest, TonesDoNotHoldTheCallerAndEndWithTheBeeper)
{
    const auto start = steady_clock::now();
    {
        AlsaBeeper beeper;
        beeper.beep(1000, 10000);
        beeper.beep(800, 350);
        beeper.beep(0, 300);
        beeper.beep(300, -1);
        EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(5));
    }
    // Destruction cuts a long tone short instead of playing it out.
    EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(8));
}

} // namespace
} // namespace kavindo
