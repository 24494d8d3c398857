#pragma once

#include "platform/KeyOutput.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kavindo {

// Records the key events instead of sending them, for tests. It can be made
// unavailable to play a machine without a display, or to throw at one event
// to play a backend that fails in the middle of the typing.
class RecordingKeyOutput : public KeyOutput {
public:
    bool begin(std::string& reason) override
    {
        std::lock_guard lock(m_mutex);
        if (!m_unavailableReason.empty()) {
            reason = m_unavailableReason;
            return false;
        }
        ++m_sequences;
        return true;
    }

    void send(const KeyEvent& event) override
    {
        std::lock_guard lock(m_mutex);
        if (m_throwAt != 0 && m_events.size() + 1 == m_throwAt)
            throw std::runtime_error("key output failed");
        m_events.push_back(event);
    }

    void end() override
    {
        std::lock_guard lock(m_mutex);
        ++m_ends;
    }

    // The nth event sent from now on throws instead of being recorded.
    void throwAtEvent(std::size_t n)
    {
        std::lock_guard lock(m_mutex);
        m_throwAt = m_events.size() + n;
    }

    int ends() const
    {
        std::lock_guard lock(m_mutex);
        return m_ends;
    }

    void makeUnavailable(std::string reason)
    {
        std::lock_guard lock(m_mutex);
        m_unavailableReason = std::move(reason);
    }

    std::vector<KeyEvent> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

    int sequences() const
    {
        std::lock_guard lock(m_mutex);
        return m_sequences;
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<KeyEvent> m_events;
    std::string m_unavailableReason;
    int m_sequences = 0;
    int m_ends = 0;
    std::size_t m_throwAt = 0;
};

} // namespace kavindo
