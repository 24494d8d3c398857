#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kavindo::test {

// How long a test waits for a state before it counts as never reached: far
// beyond what a loaded two-core machine needs, as it only bounds a failure.
inline constexpr std::chrono::milliseconds kStateWait = std::chrono::seconds(30);

// Checks the condition until it holds or the bound has passed. Between the
// checks runs `between` (for example this thread's event loop), or a short
// pause when there is nothing to run.
inline bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds bound = kStateWait,
                       const std::function<void()>& between = {})
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        if (between)
            between();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

} // namespace kavindo::test
