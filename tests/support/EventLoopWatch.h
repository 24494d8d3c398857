#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace kavindo::test {

// The longest time the test thread's event loop went without turning while
// the test waited on it, as the window's thread would answer a ping. The
// test's own steps between two waits do not count, nor does the time the
// thread was ready but waited for a processor: on a loaded machine that is
// the machine's delay, not a window held by a slow server.
class EventLoopWatch {
public:
    EventLoopWatch()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
        resume();
    }
    std::chrono::milliseconds longestStall() const { return std::chrono::milliseconds(m_longest); }
    void resume()
    {
        m_sinceTick.restart();
        m_queuedAtTick = QueuedMs();
    }

private:
    void tick()
    {
        const qint64 queued = QueuedMs();
        m_longest = std::max(m_longest, m_sinceTick.restart() - (queued - m_queuedAtTick));
        m_queuedAtTick = queued;
    }

    // How long this thread has waited for a processor in all, by the kernel's
    // count; 0 where the kernel does not keep it.
    static qint64 QueuedMs()
    {
        std::ifstream stat("/proc/thread-self/schedstat");
        long long running = 0;
        long long queuedNs = 0;
        return stat >> running >> queuedNs ? queuedNs / 1000000 : 0;
    }

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_queuedAtTick = 0;
    qint64 m_longest = 0;
};

} // namespace kavindo::test
