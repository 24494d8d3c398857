#include "deduction/CGetPassHook.h"

#include "deduction/HookNotification.h"
#include "platform/LoadableLibrary.h"

#include <QCoreApplication>

namespace kavindo {

CGetPassHook::CGetPassHook(const std::string& libraryName)
{
    m_module = OpenLibrary(libraryName, m_loadError);
    if (!m_module)
        return;
    m_startHook = Bound<StartHookFunction>(m_module, "StartHook");
    m_setTarget = Bound<SetTargetFunction>(m_module, "SetTarget");
    m_stopHook = Bound<PlainFunction>(m_module, "StopHook");
    m_pauseHook = Bound<PlainFunction>(m_module, "PauseHook");
    m_continueHook = Bound<PlainFunction>(m_module, "ContinueHook");
}

CGetPassHook::~CGetPassHook()
{
    // The library's thread must be gone before its code is unloaded.
    if (m_started)
        StopHook();
    if (m_module)
        ::dlclose(m_module);
}

void CGetPassHook::SetTarget(const ButtonBindings& bindings)
{
    if (m_setTarget)
        m_setTarget(bindings.data(), static_cast<std::int32_t>(bindings.size()));
}

int CGetPassHook::StartHook(QObject* receiver)
{
    if (!m_startHook)
        return 0;
    const int started = m_startHook(&CGetPassHook::Notify, receiver) != 0 ? 1 : 0;
    m_started = m_started || started;
    return started;
}

void CGetPassHook::PauseHook()
{
    if (m_pauseHook)
        m_pauseHook();
}

void CGetPassHook::ContinueHook()
{
    if (m_continueHook)
        m_continueHook();
}

void CGetPassHook::StopHook()
{
    if (m_stopHook)
        m_stopHook();
    m_started = false;
}

// On the library's thread: the press is queued for the receiver's thread, as
// the dialog handles it there in the order of the presses.
void CGetPassHook::Notify(void* receiver, std::int32_t bindingNumber, std::uint64_t window, const char* amountText)
{
    HookNotification notification;
    notification.bindingNumber = static_cast<std::uint32_t>(bindingNumber);
    notification.window = window;
    if (amountText)
        notification.amountText = amountText;
    QCoreApplication::postEvent(static_cast<QObject*>(receiver), new HookNotifyEvent(std::move(notification)));
}

} // namespace kavindo
