// How long from a click on the bound button of a Windows charging program
// under Wine (the tests' own, WineChargeToy.c, 64-bit) to the deduction dialog
// shown with the amount: median and worst of 20 clicks, each with an amount of
// its own typed before. Figures, not pass or fail:
//   scripts/with-xvfb.sh --window-manager dbus-run-session -- build/bench/monitor/bench_monitor_wine
// The click's end is the X server's time of the button release, read from the
// server's raw events; the report's time is when the monitor library's report
// (its callback's event) reaches the dialog, the dialog's when it is shown.
// Before the report: Wine's delivery of the click, the hook library's report
// to the helper, the helper's line to the monitor, the monitor's message to
// the library. The Wine prefix is made first (tens of seconds).
#include "libs/tarvik/WineProgramFixture.h"


#include "DialogClock.h"
#include "ReleaseClock.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kavindo::test {
namespace {

constexpr int kClicks = 20;

class WineLatency : public WineProgramTest {
protected:
    // Types amount into the box and clicks 收费. Pressed and released by
    // hand: xdotool's "click" waits 100 ms after the release before it ends,
    // and the dialog, on this thread, could open only then.
    ::testing::AssertionResult click(const QString& amount)
    {
        ::testing::AssertionResult done = typeIntoTheBox(amount);
        const QPoint button = m_corner + kLayout.bound;
        if (done && ChargeProgram::Xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()),
                                            "sleep", "0.05", "mousedown", "1", "sleep", "0.05", "mouseup", "1"}) != 0)
            done = ::testing::AssertionFailure() << "xdotool failed";
        return done ? m_program->said("charged " + amount) : done;
    }
};

TEST_P(WineLatency, ClickOnTheWineProgramToDialogShown)
{
    ASSERT_TRUE(start());
    DialogClock dialog(*m_dialog);
    const ReleaseClock releases;
    std::vector<double> reported, shown;
    const auto since = [&](Clock::time_point at) {
        return std::chrono::duration<double, std::milli>(at - releases.last()).count();
    };
    for (int i = 0; i < kClicks; ++i) {
        const QString amount = QString::number(i + 1) + ".50";
        ASSERT_TRUE(click(amount));
        ASSERT_EQ(dialogAmount(), amount);
        reported.push_back(since(dialog.reported));
        shown.push_back(since(dialog.shown));
    }
    for (auto [what, latencies] : {std::pair{"the report reached the dialog", &reported},
                                   std::pair{"the dialog shown with its amount", &shown}}) {
        std::sort(latencies->begin(), latencies->end());
        std::printf("Wine: from the click's release to %s, %zu clicks: median %.1f ms, worst %.1f ms\n", what,
                    latencies->size(), (*latencies)[latencies->size() / 2], latencies->back());
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, WineLatency, ::testing::Values(Engine::SQLite), EngineParamName);

} // namespace
} // namespace kavindo::test
