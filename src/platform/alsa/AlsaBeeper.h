#pragma once

#include "platform/Beeper.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace kavindo {

// The speaker as a sine tone through ALSA's default device. beep() only queues
// the tone: a worker plays it, so the caller (the reader thread, the main
// window) never waits for the sound. Without an audio device every tone is
// silently dropped.
class AlsaBeeper : public Beeper {
public:
    AlsaBeeper();
    ~AlsaBeeper() override;
    AlsaBeeper(const AlsaBeeper&) = delete;
    AlsaBeeper& operator=(const AlsaBeeper&) = delete;

    void beep(int frequencyHz, int durationMs) override;

private:
    void run();
    void play(int frequencyHz, int durationMs);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<int, int>> m_tones;
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace kavindo
