#include "app/UiCardEventSink.h"

#include <QMetaObject>
#include <QObject>

namespace kavindo {

UiCardEventSink::UiCardEventSink(QObject* window, EventHandler handler)
    : m_window(window)
    , m_handler(std::move(handler))
{
}

bool UiCardEventSink::send(CardEvent event)
{
    m_handler(static_cast<int>(event), nullptr);
    return true;
}

void UiCardEventSink::post(CardEvent event, std::string notice)
{
    QMetaObject::invokeMethod(
        m_window,
        [handler = m_handler, event, notice = std::move(notice)] {
            handler(static_cast<int>(event), notice.empty() ? nullptr : &notice);
        },
        Qt::QueuedConnection);
}

} // namespace kavindo
