#include "platform/portal/PortalKeyOutput.h"

#include "platform/Keysym.h"
#include "platform/portal/RemoteDesktopSession.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>

namespace kavindo {

namespace {

bool IsModifier(std::uint8_t key)
{
    return key == static_cast<std::uint8_t>(VirtualKey::Shift) || key == static_cast<std::uint8_t>(VirtualKey::Control);
}

} // namespace

PortalKeyOutput::PortalKeyOutput(std::string tokenFolder, std::shared_ptr<KeyOutput> fallback,
                                 std::function<void(const std::string&)> notice)
    : m_thread(std::make_unique<QThread>())
    , m_session(new RemoteDesktopSession(RestoreTokenFile(std::move(tokenFolder)), std::move(notice)))
    , m_fallback(std::move(fallback))
{
    m_thread->setObjectName(QStringLiteral("portal session"));
    m_session->moveToThread(m_thread.get());
    m_thread->start();
    QMetaObject::invokeMethod(m_session, &RemoteDesktopSession::start, Qt::QueuedConnection);
}

PortalKeyOutput::~PortalKeyOutput()
{
    end();
    QMetaObject::invokeMethod(m_session, &RemoteDesktopSession::close, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_session;
}

bool PortalKeyOutput::begin(std::string& reason)
{
    const std::lock_guard lock(m_mutex);
    m_sequence = nullptr;
    m_sending = false;
    switch (m_session->state()) {
    case RemoteDesktopSession::State::Ready:
        m_sending = true;
        return true;
    case RemoteDesktopSession::State::Idle:
        // The desktop ended the session; the user is asked again.
        QMetaObject::invokeMethod(m_session, &RemoteDesktopSession::start, Qt::QueuedConnection);
        [[fallthrough]];
    case RemoteDesktopSession::State::Starting:
        reason = "正在等待用户在桌面的对话框中允许本程序输入键盘";
        return false;
    case RemoteDesktopSession::State::Refused:
    case RemoteDesktopSession::State::Unavailable:
        break;
    }
    if (!m_fallback) {
        reason = m_session->failure();
        return false;
    }
    if (!m_fallback->begin(reason))
        return false;
    m_sequence = m_fallback.get();
    return true;
}

void PortalKeyOutput::send(const KeyEvent& event)
{
    const std::lock_guard lock(m_mutex);
    if (m_sequence) {
        m_sequence->send(event);
        return;
    }
    if (!m_sending)
        return;
    switch (event.kind) {
    case KeyEvent::Kind::Character:
        tap(keysym::ForCharacter(event.character));
        break;
    case KeyEvent::Kind::Down:
        if (IsModifier(event.key)) {
            if (!holds(event.key) && m_session->sendKeysym(keysym::ForModifier(event.key), true))
                m_held.push_back(event.key);
        } else {
            // With Control held it is a shortcut: the key itself, with what is held.
            const bool control = holds(static_cast<std::uint8_t>(VirtualKey::Control));
            const bool shift = holds(static_cast<std::uint8_t>(VirtualKey::Shift));
            tap(keysym::ForVirtualKey(event.key, shift && !control));
        }
        break;
    case KeyEvent::Kind::Up:
        if (IsModifier(event.key) && holds(event.key)) {
            m_held.erase(std::find(m_held.begin(), m_held.end(), event.key));
            m_session->sendKeysym(keysym::ForModifier(event.key), false);
        }
        break; // character keys were released right after their press
    }
}

void PortalKeyOutput::end()
{
    const std::lock_guard lock(m_mutex);
    if (m_sequence) {
        m_sequence->end();
        m_sequence = nullptr;
        return;
    }
    while (!m_held.empty()) {
        m_session->sendKeysym(keysym::ForModifier(m_held.back()), false);
        m_held.pop_back();
    }
    m_sending = false;
}

void PortalKeyOutput::tap(std::uint32_t keysym)
{
    if (keysym == keysym::kNoSymbol)
        return;
    if (m_session->sendKeysym(keysym, true))
        m_session->sendKeysym(keysym, false);
}

bool PortalKeyOutput::holds(std::uint8_t key) const
{
    return std::find(m_held.begin(), m_held.end(), key) != m_held.end();
}

} // namespace kavindo
