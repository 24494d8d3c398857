#include "platform/native/PopupWay.h"

#include <cstring>

namespace kavindo {

PopupWay ChoosePopupWay(const PopupFacts& facts)
{
    if (facts.session != SessionKind::Wayland)
        return PopupWay::X11Windows;
    const bool qtOnX = facts.qtPlatform ? std::strncmp(facts.qtPlatform, "xcb", 3) == 0 : facts.xDisplay;
    if (qtOnX && facts.xDisplay)
        return PopupWay::XWaylandWindows;
    return facts.layerShell ? PopupWay::LayerShellOverlay : PopupWay::NotShown;
}

std::string PopupWayReport(PopupWay way)
{
    switch (way) {
    case PopupWay::X11Windows:
        return "windows: X11 (the information window and the message tip on top, without the focus)\n";
    case PopupWay::XWaylandWindows:
        return "windows: XWayland (the information window and the message tip past the window manager: on "
               "top, without the focus)\n";
    case PopupWay::LayerShellOverlay:
        return "windows: layer-shell overlay (the compositor offers zwlr_layer_shell_v1: the information window "
               "and the message tip on top, without the focus)\n";
    case PopupWay::NotShown:
        return "windows: not shown (neither XWayland nor zwlr_layer_shell_v1: a window would take the focus "
               "from the application the keys are for; the information window and the message tip stay hidden)\n";
    }
    return "";
}

} // namespace kavindo
