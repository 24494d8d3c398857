#pragma once

#include <chrono>
#include <functional>

namespace kavindo {

// A timer that calls back once after a delay on the UI thread. Windows that hide
// themselves after a while take one, so that tests can drive the clock.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    // Starts the timer, or restarts it when it runs.
    virtual void start(std::chrono::milliseconds delay) = 0;
    virtual void stop() = 0;
    // Called when the delay has passed; set once before the first start.
    virtual void setCallback(std::function<void()> callback) = 0;
};

} // namespace kavindo
