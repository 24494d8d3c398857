// Figures of the reader thread on whichever reader library the program links:
// the simulated one, or the PC/SC one when build/pcsc is first on the library
// path (bench/pcsc-figures.sh runs both, side by side). The PC/SC library reads
// vpcd's virtual reader on a pcscd of the benchmark's own.
//  - CardArrivalToTyped: from a card's arrival (the simulator's state file
//    written; pcscd showing the card) to its identifier's last key event, the
//    thread polling every 500 ms (the shortest TimeSpan) and the typing pauses
//    skipped. arrival_to_typed_ms is what a holder waits; poll_to_typed_ms the
//    part after the poll that found the card: the library's read and the
//    program's own work, the 10 ms look at PauseEvent included.
//  - IdleReaderCpu: CPU time per minute of this process (the reader thread)
//    with a reader attached and no card; with PC/SC also pcscd's own.
#include "ReaderBenchSupport.h"
#include "support/RecordingCardEventSink.h"
#include "reader/ReaderThread.h"
#include "libs/trelmo-pcsc/PcscFixture.h"
#include "SimState.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace kavindo {
namespace {

using Clock = std::chrono::steady_clock;
using test::PcscDaemon;
using test::VirtualCard;

constexpr int kTimeSpanMs = 500;

bool PcscLibraryLoaded()
{
    // Only the PC/SC library has this function beside the maker's interface.
    return ::dlsym(RTLD_DEFAULT, "RWD_Report") != nullptr;
}

// The time of the last key event of each typed identifier.
class TimingKeyOutput : public KeyOutput {
public:
    bool begin(std::string&) override { return true; }
    void send(const KeyEvent&) override { m_last = Clock::now().time_since_epoch().count(); }
    void end() override
    {
        m_typed.store(m_last, std::memory_order_relaxed);
        m_count.fetch_add(1, std::memory_order_release);
    }

    int count() const { return m_count.load(std::memory_order_acquire); }

    // Waits for the identifier after the count-th; its last key's time, or
    // nothing when none comes within the limit.
    std::optional<Clock::time_point> waitTyped(int count, std::chrono::seconds limit) const
    {
        const auto end = Clock::now() + limit;
        while (this->count() <= count) {
            if (Clock::now() > end)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return Clock::time_point{Clock::duration(m_typed.load(std::memory_order_relaxed))};
    }

private:
    Clock::rep m_last = 0;
    std::atomic<Clock::rep> m_typed{0};
    std::atomic<int> m_count{0};
};

// The reader with or without a card, on the library that is loaded.
class BenchReader {
public:
    BenchReader()
    {
        if (PcscLibraryLoaded()) {
            test::PrivateSocketFolder();
            m_daemon = std::make_unique<PcscDaemon>(test::FreePortPair());
            m_ready = m_daemon->start();
        } else {
            ::setenv("TRELMO_SIM_DIR", m_simDir.path().c_str(), 1);
        }
    }

    bool ready() const { return m_ready; }

    // Lays a card with a serial of its own on the reader; the moment it is there.
    Clock::time_point place(std::uint32_t serial)
    {
        if (m_daemon) {
            char uid[9];
            std::snprintf(uid, sizeof uid, "%08X", serial);
            m_card.place(*m_daemon, 0, {"--uid", uid});
            return Clock::now();
        }
        trelmo::SimCard card;
        card.serial = serial;
        card.customer = 1001;
        card.card = 52;
        trelmo::SaveCard(m_simDir.path(), card);
        return Clock::now();
    }

    void take()
    {
        if (m_daemon)
            m_card.take();
        else
            trelmo::RemoveCard(m_simDir.path());
    }

    // pcscd's CPU time in seconds; 0 for the simulator, which has no daemon.
    double daemonCpuSeconds() const { return m_daemon ? m_daemon->cpuSeconds() : 0.0; }

private:
    test::TempDir m_simDir;
    std::unique_ptr<PcscDaemon> m_daemon;
    VirtualCard m_card;
    bool m_ready = true;
};

void CardArrivalToTyped(benchmark::State& state)
{
    state.SetLabel(PcscLibraryLoaded() ? "PC/SC" : "simulated");
    BenchReader reader;
    if (!reader.ready()) {
        state.SkipWithError("pcscd with vpcd did not start");
        return;
    }
    auto keys = std::make_shared<TimingKeyOutput>();
    std::atomic<Clock::rep> lastPoll{0};
    ReaderThread thread;
    ScanParams& params = thread.params();
    params.Window = WindowAllowingOutput(params);
    params.Keys = keys;
    params.settings.IDType = 6;
    params.settings.TimeSpan = kTimeSpanMs;
    // The poll interval is waited for; the typing pauses are skipped.
    params.Sleep = [&lastPoll](std::chrono::milliseconds time) {
        if (time.count() != kTimeSpanMs)
            return;
        std::this_thread::sleep_for(time);
        lastPoll = Clock::now().time_since_epoch().count();
    };
    StartReaderThread(thread);
    params.PauseEvent->reset();

    std::uint32_t serial = 0x1A2B3C00;
    double arrivalMs = 0;
    double pollMs = 0;
    for (auto _ : state) {
        const int before = keys->count();
        const Clock::time_point arrived = reader.place(++serial);
        const std::optional<Clock::time_point> typed = keys->waitTyped(before, std::chrono::seconds(10));
        if (!typed) {
            state.SkipWithError("the card was not typed within 10 s");
            break;
        }
        const Clock::time_point polled{Clock::duration(lastPoll.load())};
        arrivalMs += std::chrono::duration<double, std::milli>(*typed - arrived).count();
        pollMs += std::chrono::duration<double, std::milli>(*typed - polled).count();
        reader.take();
    }
    StopReaderThread(thread);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["arrival_to_typed_ms"] = arrivalMs / iterations;
    state.counters["poll_to_typed_ms"] = pollMs / iterations;
}
BENCHMARK(CardArrivalToTyped)->Iterations(20)->Unit(benchmark::kMillisecond);

void IdleReaderCpu(benchmark::State& state)
{
    state.SetLabel(PcscLibraryLoaded() ? "PC/SC" : "simulated");
    BenchReader reader; // a reader, no card on it
    if (!reader.ready()) {
        state.SkipWithError("pcscd with vpcd did not start");
        return;
    }
    const auto seconds = std::chrono::seconds(state.range(0));
    for (auto _ : state) {
        ReaderThread thread;
        ScanParams& params = thread.params();
        params.Window = WindowAllowingOutput(params);
        params.Keys = std::make_shared<TimingKeyOutput>();
        params.settings.TimeSpan = kTimeSpanMs;
        StartReaderThread(thread);
        params.PauseEvent->reset();
        // Only the reader thread works while this one sleeps.
        const double before = ProcessCpuSeconds();
        const double daemonBefore = reader.daemonCpuSeconds();
        std::this_thread::sleep_for(seconds);
        const double used = ProcessCpuSeconds() - before;
        const double daemonUsed = reader.daemonCpuSeconds() - daemonBefore;
        StopReaderThread(thread);
        const double perMinute = 60.0 / static_cast<double>(seconds.count());
        state.counters["cpu_s_per_min"] = used * perMinute;
        state.counters["pcscd_cpu_s_per_min"] = daemonUsed * perMinute;
    }
}
BENCHMARK(IdleReaderCpu)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace kavindo

BENCHMARK_MAIN();
