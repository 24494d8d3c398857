#include "app/QtCardEventSink.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kavindo {

// The queued work copies the handler: it may run after the reader thread, and
// with it this object, is gone; the window is its Qt context and outlives it.
QtCardEventSink::QtCardEventSink(QObject* window, EventHandler handler)
    : m_call(window)
    , m_handler(std::move(handler))
{
}

bool QtCardEventSink::send(CardEvent event)
{
    return m_call.run([handler = m_handler, event] { handler(static_cast<int>(event), nullptr); });
}

void QtCardEventSink::post(CardEvent event, std::string notice)
{
    m_call.post([handler = m_handler, event, notice = std::move(notice)] { handler(static_cast<int>(event), &notice); });
}

bool QtCardEventSink::setText(std::string_view text)
{
    return m_call.run([text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))] {
        QGuiApplication::clipboard()->setText(text);
    });
}

} // namespace kavindo
