#include "gui/QtOneShotTimer.h"

namespace kavindo {

QtOneShotTimer::QtOneShotTimer()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_callback)
            m_callback();
    });
}

void QtOneShotTimer::start(std::chrono::milliseconds delay)
{
    m_timer.start(delay);
}

void QtOneShotTimer::stop()
{
    m_timer.stop();
}

void QtOneShotTimer::setCallback(std::function<void()> callback)
{
    m_callback = std::move(callback);
}

} // namespace kavindo
