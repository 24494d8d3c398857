#include "app/UiCardEventSink.h"

#include <QMetaObject>
#include <QObject>

namespace kavindo {

UiCardEventSink::UiCardEventSink(QObject* window, EventHandler handler)
    : m_window(window)
    , m_handler(std::move(handler))
{
}

std::optional<CardHolder> UiCardEventSink::send(CardEvent event, CardHolder holder)
{
    m_handler(static_cast<int>(event), holder, nullptr);
    return holder;
}

void UiCardEventSink::post(CardEvent event, std::string notice)
{
    QMetaObject::invokeMethod(
        m_window,
        [handler = m_handler, event, notice = std::move(notice)] {
            CardHolder none;
            handler(static_cast<int>(event), none, notice.empty() ? nullptr : &notice);
        },
        Qt::QueuedConnection);
}

} // namespace kavindo
