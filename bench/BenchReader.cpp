// Figures of the reader thread:
//  - NewCardToLastKey: from FindCard returning a new card to the last key event,
//    with no lookup (the window allows output at once). The pauses the typing
//    rules prescribe (the chord's 4 x 10 ms, 25 x 12 ms per identifier) are
//    skipped; the one prescribed wait left in the time is the 10 ms look at
//    PauseEvent before typing, taken off in own_share_ms, the program's own
//    share. Target: under 5 ms.
//    The _XTest variant types through the X server when $DISPLAY has one.
//  - IdleReaderCpu: CPU time the reader thread uses per minute while no card
//    lies on the reader, at the shortest poll interval (500 ms). Target: under 0.2 s.
#include "support/RecordingBeeper.h"
#include "ReaderBenchSupport.h"
#include "support/RecordingCardEventSink.h"
#include "platform/x11/XTestKeyOutput.h"
#include "reader/ReaderLoop.h"
#include "reader/ReaderThread.h"
#include "SimState.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace kavindo {
namespace {

namespace fs = std::filesystem;

// Counts key events and nothing else, so that the figure is the reader's own.
class CountingKeyOutput : public KeyOutput {
public:
    bool begin(std::string&) override { return true; }
    void send(const KeyEvent&) override { ++events; }
    void end() override {}
    long events = 0;
};

// A state folder for the simulated reader with one card on it.
class SimulatedReader {
public:
    SimulatedReader()
    {
        std::string pattern = (fs::temp_directory_path() / "kavindo-bench-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
        ::setenv("TRELMO_SIM_DIR", m_dir.c_str(), 1);
    }
    ~SimulatedReader()
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    void place() const
    {
        trelmo::SimCard card;
        card.serial = 0x1A2B3C4D;
        card.customer = 1001;
        card.card = 52;
        card.name = "张三";
        card.outid = "S2024-017";
        trelmo::SaveCard(m_dir, card);
    }

private:
    fs::path m_dir;
};

void RunNewCardToLastKey(benchmark::State& state, std::shared_ptr<KeyOutput> keys)
{
    SimulatedReader reader;
    reader.place();
    ScanParams params;
    params.Window = WindowAllowingOutput(params);
    params.Keys = std::move(keys);
    params.Speaker = std::make_shared<RecordingBeeper>();
    params.settings.IDType = 1;
    params.settings.AutoAddEnter = true;
    params.PauseEvent->reset();
    std::chrono::milliseconds prescribed{0};
    params.Sleep = [&prescribed](std::chrono::milliseconds time) { prescribed += time; };

    ReaderLoop loop(params);
    loop.start();
    std::uint32_t serial = 1;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state)
        loop.handleCard(++serial); // a new serial each time: always a new card
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - begin;
    loop.finish();
    const double iterations = static_cast<double>(state.iterations());
    constexpr double kPauseCheckMs = 10.0;
    state.counters["own_share_ms"] = elapsed.count() / iterations - kPauseCheckMs;
    state.counters["skipped_waits_ms"] = static_cast<double>(prescribed.count()) / iterations;
}

void NewCardToLastKey(benchmark::State& state)
{
    RunNewCardToLastKey(state, std::make_shared<CountingKeyOutput>());
}
BENCHMARK(NewCardToLastKey)->Unit(benchmark::kMillisecond);

void NewCardToLastKey_XTest(benchmark::State& state)
{
    auto keys = std::make_shared<XTestKeyOutput>();
    std::string reason;
    if (!keys->begin(reason)) {
        state.SkipWithError(("no X server with XTest: " + reason).c_str());
        return;
    }
    RunNewCardToLastKey(state, keys);
}
BENCHMARK(NewCardToLastKey_XTest)->Unit(benchmark::kMillisecond);

void IdleReaderCpu(benchmark::State& state)
{
    SimulatedReader reader; // no card placed
    const auto seconds = std::chrono::seconds(state.range(0));
    for (auto _ : state) {
        ReaderThread thread;
        ScanParams& params = thread.params();
        params.Window = WindowAllowingOutput(params);
        params.Keys = std::make_shared<CountingKeyOutput>();
        params.settings.TimeSpan = 500;
        StartReaderThread(thread);
        params.PauseEvent->reset();
        // Only the reader thread works while this one sleeps.
        const double before = ProcessCpuSeconds();
        std::this_thread::sleep_for(seconds);
        const double used = ProcessCpuSeconds() - before;
        StopReaderThread(thread);
        state.counters["cpu_s_per_min"] = used * 60.0 / static_cast<double>(seconds.count());
    }
}
BENCHMARK(IdleReaderCpu)->Arg(15)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace kavindo

BENCHMARK_MAIN();
