#pragma once

#include "platform/ForegroundGuard.h"

#include <QObject>
#include <QTimer>

#include <cstdint>

namespace kavindo {

// The X11 form: watches which window has the focus while it is not ours, and
// gives the focus back to it when the user has clicked one of our windows.
// Does nothing when the program does not run on X11.
class X11ForegroundGuard : public QObject, public ForegroundGuard {
    Q_OBJECT
public:
    explicit X11ForegroundGuard(QObject* parent = nullptr);

    void keepFocusAway() override;

private:
    void rememberExternalFocus();
    bool isOurs(std::uint32_t window) const;
    bool exists(std::uint32_t window) const;

    QTimer m_watch;
    std::uint32_t m_lastExternal = 0;
};

} // namespace kavindo
