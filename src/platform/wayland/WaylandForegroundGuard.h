#pragma once

#include "platform/ForegroundGuard.h"

#include <QObject>

#include <atomic>

namespace kavindo {

// The Wayland form. No client may move the focus there, nor see which other
// window has it; what the program does know is when one of its own windows is
// active, from Qt's own focus state. Typing is then refused (see
// FocusCheckedKeyOutput) instead of landing in our window.
class WaylandForegroundGuard : public QObject, public ForegroundGuard {
    Q_OBJECT
public:
    explicit WaylandForegroundGuard(QObject* parent = nullptr);

    // Nothing to hand back on Wayland: the state is only brought up to date.
    void keepFocusAway() override;

    // Whether one of our windows has the keyboard focus; from any thread.
    bool ownWindowActive() const { return m_ownWindowActive; }

private:
    void update();

    std::atomic<bool> m_ownWindowActive{false};
};

} // namespace kavindo
