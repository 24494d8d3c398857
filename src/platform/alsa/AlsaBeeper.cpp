#include "platform/alsa/AlsaBeeper.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace kavindo {

namespace {

constexpr unsigned kRate = 48000;
constexpr int kChunkMs = 20;       // the worker looks at m_stopping this often
constexpr std::size_t kMaxQueued = 4; // a burst of beeps is not worth a backlog
constexpr double kVolume = 0.3;

// ALSA prints its own complaints to stderr (for example on a machine without a
// sound card); the beep is optional, so they are not worth a line.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};

} // namespace

AlsaBeeper::AlsaBeeper()
{
    snd_lib_error_set_handler(QuietAlsa);
    m_worker = std::thread([this] { run(); });
}

AlsaBeeper::~AlsaBeeper()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void AlsaBeeper::beep(int frequencyHz, int durationMs)
{
    if (frequencyHz <= 0 || durationMs <= 0)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_tones.size() >= kMaxQueued)
            return;
        m_tones.emplace_back(frequencyHz, durationMs);
    }
    m_wake.notify_one();
}

void AlsaBeeper::run()
{
    for (;;) {
        std::pair<int, int> tone;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tones.empty(); });
            if (m_stopping)
                return;
            tone = m_tones.front();
            m_tones.pop_front();
        }
        play(tone.first, tone.second);
    }
}

void AlsaBeeper::play(int frequencyHz, int durationMs)
{
    snd_pcm_t* raw = nullptr;
    // Opened per tone and without waiting: a device busy elsewhere drops the tone.
    if (snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return;
    std::unique_ptr<snd_pcm_t, PcmCloser> pcm(raw);
    if (snd_pcm_nonblock(raw, 0) < 0 ||
        snd_pcm_set_params(raw, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1, 100000) < 0)
        return;
    const std::size_t chunkFrames = kRate * kChunkMs / 1000;
    const std::size_t totalFrames = static_cast<std::size_t>(kRate) * static_cast<std::size_t>(durationMs) / 1000;
    std::vector<std::int16_t> chunk(chunkFrames);
    const double step = 2.0 * std::numbers::pi * frequencyHz / kRate;
    for (std::size_t done = 0; done < totalFrames;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) {
                snd_pcm_drop(raw);
                return;
            }
        }
        const std::size_t frames = std::min(chunkFrames, totalFrames - done);
        for (std::size_t i = 0; i < frames; ++i)
            chunk[i] = static_cast<std::int16_t>(kVolume * 32767 * std::sin(step * static_cast<double>(done + i)));
        snd_pcm_sframes_t written = snd_pcm_writei(raw, chunk.data(), frames);
        if (written < 0)
            written = snd_pcm_recover(raw, static_cast<int>(written), 1);
        if (written < 0)
            return;
        done += frames;
    }
    snd_pcm_drain(raw);
}

} // namespace kavindo
