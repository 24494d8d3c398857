// Per-card typing time of each key output backend: the Ctrl+Shift+1 chord, a
// 20-character identifier (capitals, lower case, digits, a minus) and Enter,
// from begin() to the end() that waits until the server has the events. The
// pauses the typing rules prescribe between keys are left out: the figure is
// the backend's own cost. A backend is measured where its desktop runs:
//   scripts/with-xvfb.sh build/bench/bench_key_output    XTest
//   scripts/with-sway.sh build/bench/bench_key_output    virtual keyboard
// The events go to whatever window has the focus; with none, they go nowhere.
#include "platform/wayland/VirtualKeyboardKeyOutput.h"
#include "platform/x11/XTestKeyOutput.h"
#include "reader/TypingRules.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

namespace kavindo {
namespace {

constexpr char32_t kIdentifier[] = U"Ab-19XyZ20251216Kq7w"; // 20 characters

void TypeOneCard(benchmark::State& state, const std::function<std::unique_ptr<KeyOutput>()>& make)
{
    const std::unique_ptr<KeyOutput> keys = make();
    std::string reason;
    if (!keys->begin(reason)) {
        state.SkipWithError(reason.c_str());
        return;
    }
    keys->end();
    for (auto _ : state) {
        keys->begin(reason);
        for (const KeyEvent& event : AnnounceChordKeys())
            keys->send(event);
        for (const char32_t* c = kIdentifier; *c; ++c)
            for (const KeyEvent& event : IdentifierKeys(*c))
                keys->send(event);
        for (const KeyEvent& event : EnterKeys())
            keys->send(event);
        keys->end();
    }
}

void XTest(benchmark::State& state)
{
    TypeOneCard(state, [] { return std::make_unique<XTestKeyOutput>(); });
}

void VirtualKeyboard(benchmark::State& state)
{
    TypeOneCard(state, [] { return std::make_unique<VirtualKeyboardKeyOutput>(); });
}

BENCHMARK(XTest)->Unit(benchmark::kMillisecond);
BENCHMARK(VirtualKeyboard)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kavindo

BENCHMARK_MAIN();
