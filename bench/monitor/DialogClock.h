#pragma once

// When the deduction dialog received the monitor library's report and when it
// was shown, from the events it gets, for the monitor's benchmarks.
#include "app/HookNotification.h"

#include <QEvent>
#include <QObject>

#include <chrono>

namespace kavindo::test {

class DialogClock : public QObject {
public:
    using Clock = std::chrono::steady_clock;

    explicit DialogClock(QObject& dialog) { dialog.installEventFilter(this); }

    Clock::time_point reported; // the report's event reached the dialog
    Clock::time_point shown;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == HookNotifyEvent::eventType())
            reported = Clock::now();
        if (event->type() == QEvent::Show)
            shown = Clock::now();
        return false;
    }
};

} // namespace kavindo::test
