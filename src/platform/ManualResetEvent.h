#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kavindo {

// An event that stays set until it is reset, as the reader thread and the main
// window use them to coordinate: every waiter sees a set event.
class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initiallySet = false)
        : m_set(initiallySet)
    {
    }
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void set()
    {
        {
            std::lock_guard lock(m_mutex);
            m_set = true;
        }
        m_changed.notify_all();
    }

    void reset()
    {
        std::lock_guard lock(m_mutex);
        m_set = false;
    }

    bool isSet() const
    {
        std::lock_guard lock(m_mutex);
        return m_set;
    }

    // True when the event is set, or becomes set within the time; false on time-out.
    bool wait(std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [this] { return m_set; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_set;
};

} // namespace kavindo
