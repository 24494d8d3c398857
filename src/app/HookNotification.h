#pragma once

#include <QEvent>

#include <cstdint>
#include <optional>
#include <string>

namespace kavindo {

// What the charging-software monitor reports when the operator presses a bound
// button in the other charging program.
struct HookNotification {
    std::uint32_t bindingNumber = 0; // 10101 to 10105: which binding was used
    std::uint64_t window = 0;        // the other program's window beside the bound amount box
    // The bound amount box's text as it was when the press began (the program's
    // own charge may clear the box as soon as the button is released); empty
    // when the box could not be found.
    std::optional<std::string> amountText;
};

// The notification as a queued event for the deduction dialog: the monitor
// reports from its own thread, the dialog handles it on the UI thread in the
// order of the presses.
class HookNotifyEvent : public QEvent {
public:
    explicit HookNotifyEvent(HookNotification notification)
        : QEvent(eventType())
        , m_notification(std::move(notification))
    {
    }

    static QEvent::Type eventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    const HookNotification& notification() const { return m_notification; }

private:
    HookNotification m_notification;
};

} // namespace kavindo
