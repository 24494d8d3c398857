#pragma once

#include "gui/OneShotTimer.h"

#include <QTimer>

namespace kavindo {

// The real timer, on the event loop of the thread that creates it.
class QtOneShotTimer : public OneShotTimer {
public:
    QtOneShotTimer();

    void start(std::chrono::milliseconds delay) override;
    void stop() override;
    void setCallback(std::function<void()> callback) override;

private:
    QTimer m_timer;
    std::function<void()> m_callback;
};

} // namespace kavindo
