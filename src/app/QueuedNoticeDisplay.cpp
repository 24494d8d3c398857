#include "app/QueuedNoticeDisplay.h"

#include <QMetaObject>
#include <QObject>

#include <string>

namespace kavindo {

QueuedNoticeDisplay::QueuedNoticeDisplay(NoticeDisplay& display, QObject* context)
    : m_display(display)
    , m_context(context)
{
}

void QueuedNoticeDisplay::showTip(std::string_view text)
{
    QMetaObject::invokeMethod(
        m_context, [&display = m_display, text = std::string(text)] { display.showTip(text); },
        Qt::QueuedConnection);
}

void QueuedNoticeDisplay::hideTip()
{
    QMetaObject::invokeMethod(m_context, [&display = m_display] { display.hideTip(); }, Qt::QueuedConnection);
}

} // namespace kavindo
