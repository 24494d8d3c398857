#pragma once

#include "platform/Beeper.h"

#include <mutex>
#include <utility>
#include <vector>

namespace kavindo {

// Records every tone instead of playing it, for tests.
class RecordingBeeper : public Beeper {
public:
    void beep(int frequencyHz, int durationMs) override
    {
        std::lock_guard lock(m_mutex);
        m_tones.emplace_back(frequencyHz, durationMs);
    }

    std::vector<std::pair<int, int>> tones() const
    {
        std::lock_guard lock(m_mutex);
        return m_tones;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<int, int>> m_tones;
};

} // namespace kavindo
