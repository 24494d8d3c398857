// What passing an identifier's keys through the input method framework adds to
// a card: finding it and its mode, the mode written down, the switch, and
// after the keys the round trip and the mode put back. Against the framework
// that runs in the session, with the operator's window focused and in
// Chinese mode (bench/input-method-figures.sh sets that up).
#include "platform/inputmethod/FrameworkInputMethodSwitch.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void SwitchAndRestore(benchmark::State& state)
{
    kavindo::FrameworkInputMethodSwitch inputMethod(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bench-input-method",
                                                    {});
    for (auto _ : state) {
        std::string reason;
        if (!inputMethod.passKeys(true, reason)) {
            state.SkipWithError(reason.c_str());
            break;
        }
        inputMethod.restore();
    }
    state.SetLabel(inputMethod.summary());
}
BENCHMARK(SwitchAndRestore)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
