#pragma once

// The X server's time of the last button release, for the monitor's
// benchmarks: from a click's end to what the monitor's report did.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace kavindo::test {

using Clock = std::chrono::steady_clock;

// The X server's time of the last left-button release, on the steady clock.
// Include it after the Qt headers: Xlib's macros break them.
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

} // namespace kavindo::test
