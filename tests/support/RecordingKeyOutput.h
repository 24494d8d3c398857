#pragma once

#include "platform/KeyOutput.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kavindo {

// Records the key events instead of sending them, for tests. It can be made
// unavailable to play a machine without a display.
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
        m_events.push_back(event);
    }

    void end() override {}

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
};

} // namespace kavindo
