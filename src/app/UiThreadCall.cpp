#include "app/UiThreadCall.h"

#include <QMetaObject>

namespace kavindo {

UiThreadCall::UiThreadCall(QObject* uiContext)
    : m_context(uiContext)
{
}

bool UiThreadCall::run(std::function<void()> work)
{
    auto done = std::make_shared<bool>(false);
    auto state = m_state;
    QMetaObject::invokeMethod(
        m_context,
        [state, done, work = std::move(work)] {
            {
                std::lock_guard lock(state->mutex);
                if (state->cancelled)
                    return;
            }
            work();
            {
                std::lock_guard lock(state->mutex);
                *done = true;
            }
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state->mutex);
    state->changed.wait(lock, [&] { return *done || state->cancelled; });
    return *done;
}

void UiThreadCall::post(std::function<void()> work)
{
    auto state = m_state;
    QMetaObject::invokeMethod(
        m_context,
        [state, work = std::move(work)] {
            {
                std::lock_guard lock(state->mutex);
                if (state->cancelled)
                    return;
            }
            work();
        },
        Qt::QueuedConnection);
}

void UiThreadCall::cancel()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->cancelled = true;
    }
    m_state->changed.notify_all();
}

bool UiThreadCall::cancelled() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->cancelled;
}

} // namespace kavindo
