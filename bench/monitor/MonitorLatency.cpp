// How long from a click on a bound button of a real program (zenity, which
// closes its window on the click) to the deduction dialog shown with the
// amount: median and worst of 100 clicks. Figures, not pass or fail:
//   scripts/with-xvfb.sh --window-manager dbus-run-session -- build/bench/monitor/bench_monitor
// The click's end is the X server's time of the button release, read from the
// server's raw events as the monitor reads them; the dialog's time is when it
// is shown.
#include "libs/tarvik/RealProgram.h"

#include "DialogClock.h"
#include "ReleaseClock.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kavindo::test {
namespace {

constexpr int kClicks = 100;

class MonitorLatency : public RealProgramFixture {};

TEST_P(MonitorLatency, ClickOnZenityToDialogShown)
{
    const ProgramCase zenity{"zenity --entry", {"zenity", "--entry", "--title=收费", "--text=金额"}, "OK", "Cancel", 2, "o"};
    const std::optional<Layout> layout = bind(zenity);
    ASSERT_TRUE(layout);
    DialogClock dialog(*m_dialog);
    const ReleaseClock releases;
    std::vector<double> latencies;
    for (int i = 0; i < kClicks; ++i) {
        const QString amount = QString::number(i + 1) + ".50";
        const QString failure = press(zenity, Activation::Click, *layout, amount, true);
        EXPECT_EQ(failure.toStdString(), "");
        if (failure.isEmpty())
            latencies.push_back(std::chrono::duration<double, std::milli>(dialog.shown - releases.last()).count());
    }
    ASSERT_FALSE(latencies.empty());
    std::sort(latencies.begin(), latencies.end());
    std::printf("from the click's release to the dialog shown with its amount, %zu clicks: median %.1f ms, worst %.1f ms\n",
                latencies.size(), latencies[latencies.size() / 2], latencies.back());
}

INSTANTIATE_TEST_SUITE_P(Engine, MonitorLatency, ::testing::Values(Engine::SQLite), EngineParamName);

} // namespace
} // namespace kavindo::test
