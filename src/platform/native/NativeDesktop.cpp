#include "platform/native/NativeDesktop.h"

#include "platform/alsa/AlsaBeeper.h"
#include "platform/x11/X11ForegroundGuard.h"
#include "platform/x11/XTestKeyOutput.h"
#include "platform/xdg/XdgAutoStartEntry.h"

namespace kavindo {

Desktop NativeDesktop()
{
    Desktop desktop;
    desktop.speaker = std::make_shared<AlsaBeeper>();
    desktop.keys = std::make_shared<XTestKeyOutput>();
    desktop.focus = std::make_shared<X11ForegroundGuard>();
    desktop.autoStart = std::make_shared<XdgAutoStartEntry>();
    return desktop;
}

} // namespace kavindo
