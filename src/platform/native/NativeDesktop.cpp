#include "platform/native/NativeDesktop.h"

#include "platform/alsa/AlsaBeeper.h"
#include "platform/native/KeyOutputProbe.h"
#include "platform/wayland/FocusCheckedKeyOutput.h"
#include "platform/wayland/VirtualKeyboardKeyOutput.h"
#include "platform/wayland/WaylandForegroundGuard.h"
#include "platform/x11/X11ForegroundGuard.h"
#include "platform/x11/XTestKeyOutput.h"
#include "platform/xdg/XdgAutoStartEntry.h"

#include <cstdlib>

namespace kavindo {

namespace {

// Null for a backend this program is built without: the choice has said so,
// and the typing reports that there is no key output.
std::shared_ptr<KeyOutput> MakeKeyOutput(KeyOutputBackend backend)
{
    switch (backend) {
    case KeyOutputBackend::XTest:
        return std::make_shared<XTestKeyOutput>();
    case KeyOutputBackend::VirtualKeyboard:
        return std::make_shared<VirtualKeyboardKeyOutput>();
    case KeyOutputBackend::Portal:
    case KeyOutputBackend::Uinput:
        return nullptr;
    }
    return nullptr;
}

} // namespace

KeyOutputChoice ChooseNativeKeyOutput(std::string_view keyOutputSetting)
{
    return ChooseKeyOutput(ProbeKeyOutputs(), keyOutputSetting);
}

Desktop NativeDesktop(const KeyOutputChoice& keys)
{
    Desktop desktop;
    desktop.speaker = std::make_shared<AlsaBeeper>();
    desktop.keys = MakeKeyOutput(keys.backend);
    const SessionKind session = SessionKindOf(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"),
                                              std::getenv("DISPLAY"));
    if (session == SessionKind::Wayland) {
        auto focus = std::make_shared<WaylandForegroundGuard>();
        if (desktop.keys)
            desktop.keys = std::make_shared<FocusCheckedKeyOutput>(desktop.keys, focus);
        desktop.focus = focus;
    } else {
        desktop.focus = std::make_shared<X11ForegroundGuard>();
    }
    desktop.autoStart = std::make_shared<XdgAutoStartEntry>();
    return desktop;
}

Desktop NativeDesktop()
{
    return NativeDesktop(ChooseNativeKeyOutput("auto"));
}

} // namespace kavindo
