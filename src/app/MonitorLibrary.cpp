#include "app/MonitorLibrary.h"

#include "app/HookNotification.h"
#include "core/LoadableLibrary.h"
#include "common/Utf8.h"
#include "tarvik/tarvik.h"

#include <QCoreApplication>

#include <array>

namespace kavindo {

MonitorLibrary::MonitorLibrary(const std::string& libraryName)
    : m_library(libraryName, [this](void* module) { bind(module); })
{
}

MonitorLibrary::~MonitorLibrary()
{
    // The library's thread (also started by a pick) must be gone before its
    // code is unloaded.
    StopHook();
}

void MonitorLibrary::bind(void* module)
{
    m_startHook = Bound<StartHookFunction>(module, "StartHook");
    m_setTarget = Bound<SetTargetFunction>(module, "SetTarget");
    m_stopHook = Bound<PlainFunction>(module, "StopHook");
    m_pauseHook = Bound<PlainFunction>(module, "PauseHook");
    m_continueHook = Bound<PlainFunction>(module, "ContinueHook");
    m_setLocators = Bound<SetLocatorsFunction>(module, "SetLocators");
    m_pickControl = Bound<PickControlFunction>(module, "PickControl");
}

void MonitorLibrary::SetTarget(const ButtonBindings& bindings)
{
    if (loaded() && m_setTarget)
        m_setTarget(bindings.data(), static_cast<std::int32_t>(bindings.size()));
}

namespace {

TarvikLocator ToLibrary(const ControlLocator& locator)
{
    TarvikLocator out{};
    CopyToField(out.program, locator.program);
    CopyToField(out.window, locator.window);
    CopyToField(out.path, locator.path);
    CopyToField(out.role, locator.role);
    return out;
}

} // namespace

void MonitorLibrary::SetLocators(const BindingLocators& locators)
{
    if (!loaded() || !m_setLocators)
        return;
    std::array<TarvikBindingLocator, kButtonBindingCount> records{};
    for (std::size_t i = 0; i < locators.size(); ++i)
        records[i] = {ToLibrary(locators[i].button), ToLibrary(locators[i].amount)};
    m_setLocators(records.data(), static_cast<std::int32_t>(records.size()));
}

bool MonitorLibrary::StartHook(QObject* receiver)
{
    return loaded() && m_startHook && m_startHook(&MonitorLibrary::Notify, receiver) != 0;
}

bool MonitorLibrary::PickControl(int x, int y, PickedControl& control, std::string& reason)
{
    if (!loaded()) {
        reason = loadError();
        return false;
    }
    if (!m_pickControl) {
        reason = "the monitor library cannot pick controls";
        return false;
    }
    TarvikControl found{};
    char why[256] = {};
    if (m_pickControl(x, y, &found, why, sizeof why) == 0) {
        reason = why;
        return false;
    }
    control.id = found.id;
    control.text = FieldText(found.text);
    control.locator = {std::string(FieldText(found.locator.program)), std::string(FieldText(found.locator.window)),
                       std::string(FieldText(found.locator.path)), std::string(FieldText(found.locator.role))};
    return true;
}

void MonitorLibrary::PauseHook()
{
    if (m_pauseHook)
        m_pauseHook();
}

void MonitorLibrary::ContinueHook()
{
    if (m_continueHook)
        m_continueHook();
}

void MonitorLibrary::StopHook()
{
    if (m_stopHook)
        m_stopHook();
}

// On the library's thread: the press is queued for the receiver's thread, as
// the dialog handles it there in the order of the presses.
void MonitorLibrary::Notify(void* receiver, std::int32_t bindingNumber, std::uint64_t window, const char* amountText)
{
    HookNotification notification;
    notification.bindingNumber = static_cast<std::uint32_t>(bindingNumber);
    notification.window = window;
    if (amountText)
        notification.amountText = amountText;
    QCoreApplication::postEvent(static_cast<QObject*>(receiver), new HookNotifyEvent(std::move(notification)));
}

} // namespace kavindo
