#pragma once

#include "platform/AutoStartEntry.h"
#include "platform/Beeper.h"
#include "platform/ForegroundGuard.h"
#include "platform/KeyOutput.h"
#include "platform/PopupSurface.h"

#include <memory>

namespace kavindo {

// What the program takes from the desktop it runs on. The program chooses the
// backends; every layer below it sees only these interfaces.
struct Desktop {
    std::shared_ptr<Beeper> speaker;
    std::shared_ptr<KeyOutput> keys;
    std::shared_ptr<ForegroundGuard> focus;
    std::shared_ptr<AutoStartEntry> autoStart;
    // Set where our small windows would take the keyboard focus if shown as
    // windows: they are shown as pictures on these instead.
    std::shared_ptr<PopupSurfaces> popups;
    // Set where our small windows are X11 windows of XWayland: a Wayland
    // compositor gives a newly mapped X11 window it manages the keyboard
    // focus however the window asks not to take it, so they are shown past
    // its window management (override-redirect), as tooltips are.
    bool popupsUnmanaged = false;
};

} // namespace kavindo
