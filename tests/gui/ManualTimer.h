#pragma once

#include "gui/OneShotTimer.h"

#include <chrono>
#include <functional>

namespace kavindo::test {

// A timer on a clock that only moves when the test advances it.
class ManualTimer : public OneShotTimer {
public:
    void start(std::chrono::milliseconds delay) override
    {
        m_deadline = m_now + delay;
        m_running = true;
    }
    void stop() override { m_running = false; }
    void setCallback(std::function<void()> callback) override { m_callback = std::move(callback); }

    void advance(std::chrono::milliseconds by)
    {
        m_now += by;
        if (m_running && m_now >= m_deadline) {
            m_running = false;
            m_callback();
        }
    }
    bool running() const { return m_running; }

private:
    std::chrono::milliseconds m_now{0};
    std::chrono::milliseconds m_deadline{0};
    bool m_running = false;
    std::function<void()> m_callback;
};

} // namespace kavindo::test
