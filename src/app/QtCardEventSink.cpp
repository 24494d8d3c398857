#include "app/QtCardEventSink.h"

#include <QClipboard>
#include <QGuiApplication>

#include <memory>

namespace kavindo {

// The queued work copies the handler: it may run after the reader thread, and
// with it this object, is gone; the window is its Qt context and outlives it.
QtCardEventSink::QtCardEventSink(QObject* window, EventHandler handler, Preparation prepare)
    : m_call(window)
    , m_handler(std::move(handler))
    , m_prepare(std::move(prepare))
{
}

// The holder is the queued work's own: a cancelled call may still run it after
// the reader thread has moved on.
std::optional<CardHolder> QtCardEventSink::send(CardEvent event, CardHolder holder)
{
    if (m_call.cancelled())
        return std::nullopt;
    if (m_prepare)
        m_prepare(event, holder);
    auto handled = std::make_shared<CardHolder>(std::move(holder));
    if (!m_call.run([handler = m_handler, event, handled] { handler(static_cast<int>(event), *handled, nullptr); }))
        return std::nullopt;
    return std::move(*handled);
}

void QtCardEventSink::post(CardEvent event, std::string notice)
{
    m_call.post([handler = m_handler, event, notice = std::move(notice)] {
        CardHolder none;
        handler(static_cast<int>(event), none, &notice);
    });
}

bool QtCardEventSink::setText(std::string_view text)
{
    return m_call.run([text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))] {
        QGuiApplication::clipboard()->setText(text);
    });
}

} // namespace kavindo
