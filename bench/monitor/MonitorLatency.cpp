// How long from a click on a bound button of a real program (zenity, which
// closes its window on the click) to the deduction dialog shown with the
// amount: median and worst of 100 clicks. Figures, not pass or fail:
//   scripts/with-xvfb.sh --window-manager dbus-run-session -- build/bench/monitor/bench_monitor
// The click's end is the X server's time of the button release, read from the
// server's raw events as the monitor reads them; the dialog's time is when it
// is shown.
#include "libs/tarvik/RealProgram.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace kavindo::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClicks = 100;

// The X server's time of the last left-button release, on the steady clock.
class ReleaseClock {
public:
    ReleaseClock()
    {
        m_display = XOpenDisplay(nullptr);
        int event = 0, error = 0;
        if (!m_display || !XQueryExtension(m_display, "XInputExtension", &m_opcode, &event, &error))
            return;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawButtonRelease);
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
        XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
        XFlush(m_display);
        m_thread = std::thread([this] { read(); });
    }
    ~ReleaseClock()
    {
        m_stopping = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_display)
            XCloseDisplay(m_display);
    }
    Clock::time_point last() const { return Clock::time_point(Clock::duration(m_last.load())); }

private:
    void read()
    {
        while (!m_stopping) {
            if (!XPending(m_display)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != m_opcode || !XGetEventData(m_display, cookie))
                continue;
            const auto serverTime = static_cast<std::uint32_t>(static_cast<const XIRawEvent*>(cookie->data)->time);
            XFreeEventData(m_display, cookie);
            // The server's millisecond clock is the monotonic clock, cut to 32 bits.
            const Clock::time_point now = Clock::now();
            const auto nowMs = static_cast<std::uint32_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
            m_last = (now - std::chrono::milliseconds(nowMs - serverTime)).time_since_epoch().count();
        }
    }

    Display* m_display = nullptr;
    int m_opcode = 0;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<Clock::rep> m_last{0};
};

class MonitorLatency : public RealProgramFixture, public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            m_shown = Clock::now();
        return false;
    }

    Clock::time_point m_shown;
};

TEST_P(MonitorLatency, ClickOnZenityToDialogShown)
{
    const ProgramCase zenity{"zenity --entry", {"zenity", "--entry", "--title=收费", "--text=金额"}, "OK", "Cancel", 2, "o"};
    const std::optional<Layout> layout = bind(zenity);
    ASSERT_TRUE(layout);
    m_dialog->installEventFilter(this);
    const ReleaseClock releases;
    std::vector<double> latencies;
    for (int i = 0; i < kClicks; ++i) {
        const QString amount = QString::number(i + 1) + ".50";
        const QString failure = press(zenity, Activation::Click, *layout, amount, true);
        EXPECT_EQ(failure.toStdString(), "");
        if (failure.isEmpty())
            latencies.push_back(std::chrono::duration<double, std::milli>(m_shown - releases.last()).count());
    }
    ASSERT_FALSE(latencies.empty());
    std::sort(latencies.begin(), latencies.end());
    std::printf("from the click's release to the dialog shown with its amount, %zu clicks: median %.1f ms, worst %.1f ms\n",
                latencies.size(), latencies[latencies.size() / 2], latencies.back());
}

INSTANTIATE_TEST_SUITE_P(Engine, MonitorLatency, ::testing::Values(Engine::SQLite), EngineParamName);

} // namespace
} // namespace kavindo::test
