#pragma once

#include "support/Eventually.h"

#include <QEventLoop>
#include <QTimer>

namespace kavindo::test {

// Waits for a condition while this thread's Qt events are handled, for tests
// whose windows, timers or sockets live on the waiting thread. Between the
// checks the event loop runs, so timers keep their pace.
inline bool EventuallyHandlingEvents(const std::function<bool()>& condition, std::chrono::milliseconds bound = kStateWait)
{
    return Eventually(condition, bound, [] {
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(10), &loop, &QEventLoop::quit);
        loop.exec();
    });
}

} // namespace kavindo::test
