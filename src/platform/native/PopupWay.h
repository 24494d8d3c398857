#pragma once

#include "platform/native/KeyOutputChoice.h"

#include <string>

namespace kavindo {

// How the information window and the message tip are shown, so that neither
// ever takes the keyboard focus from the application the keys are for.
enum class PopupWay {
    X11Windows,        // an X11 session: windows that do not accept the focus
    XWaylandWindows,   // Wayland with XWayland: the same windows, through it
    LayerShellOverlay, // Wayland without XWayland: overlay layers of the compositor
    NotShown,          // Wayland with neither: a window there would take the focus
};

// What decides it. qtPlatform is QT_QPA_PLATFORM (null when unset): the
// program takes XWayland for its windows where there is a DISPLAY, unless
// that says otherwise.
struct PopupFacts {
    SessionKind session = SessionKind::Unknown;
    const char* qtPlatform = nullptr;
    bool xDisplay = false;
    bool layerShell = false;
};

PopupWay ChoosePopupWay(const PopupFacts& facts);

// The choice as `scan --check` prints it, one line.
std::string PopupWayReport(PopupWay way);

} // namespace kavindo
