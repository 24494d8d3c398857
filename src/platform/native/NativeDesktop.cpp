#include "platform/native/NativeDesktop.h"

#include "platform/alsa/AlsaBeeper.h"
#include "platform/native/KeyOutputProbe.h"
#include "platform/native/WaylandGlobalNames.h"
#include "platform/native/WithheldPopups.h"
#include "platform/portal/PortalKeyOutput.h"
#include "platform/uinput/UinputKeyOutput.h"
#include "platform/wayland/FocusCheckedKeyOutput.h"
#include "platform/wayland/LayerShellPopups.h"
#include "platform/wayland/VirtualKeyboardKeyOutput.h"
#include "platform/wayland/WaylandForegroundGuard.h"
#include "platform/x11/X11ForegroundGuard.h"
#include "platform/x11/XTestKeyOutput.h"
#include "platform/xdg/XdgAutoStartEntry.h"

#include <QGuiApplication>

#include <cstdlib>

namespace kavindo {

namespace {

std::shared_ptr<KeyOutput> MakeKeyOutput(KeyOutputBackend backend, const KeyOutputChoice& choice,
                                         const KeyOutputContext& context);

// The first of the available backends after the chosen one: where the
// portal's keys go once the user refuses them. None when the setting forces
// the portal.
std::shared_ptr<KeyOutput> MakeFallback(const KeyOutputChoice& choice, const KeyOutputContext& context)
{
    for (const KeyOutputBackend backend : choice.fallbacks)
        if (backend != KeyOutputBackend::Portal)
            return MakeKeyOutput(backend, choice, context);
    return nullptr;
}

std::shared_ptr<KeyOutput> MakeKeyOutput(KeyOutputBackend backend, const KeyOutputChoice& choice,
                                         const KeyOutputContext& context)
{
    switch (backend) {
    case KeyOutputBackend::XTest:
        return std::make_shared<XTestKeyOutput>();
    case KeyOutputBackend::Portal:
        return std::make_shared<PortalKeyOutput>(context.stateFolder, MakeFallback(choice, context), context.notice);
    case KeyOutputBackend::VirtualKeyboard:
        return std::make_shared<VirtualKeyboardKeyOutput>();
    case KeyOutputBackend::Uinput:
        return std::make_shared<UinputKeyOutput>();
    }
    return nullptr;
}

PopupWay ChoosePopupWayWith(const char* qtPlatform)
{
    PopupFacts facts;
    facts.session = SessionKindOf(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"),
                                  std::getenv("DISPLAY"));
    facts.qtPlatform = qtPlatform;
    const char* display = std::getenv("DISPLAY");
    facts.xDisplay = display && *display;
    std::string reason;
    const auto globals = facts.session == SessionKind::Wayland ? WaylandGlobalNames(reason) : std::nullopt;
    facts.layerShell = globals && globals->count("zwlr_layer_shell_v1");
    return ChoosePopupWay(facts);
}

std::shared_ptr<PopupSurfaces> PopupsFor(PopupWay way)
{
    std::shared_ptr<PopupSurfaces> popups;
    if (way == PopupWay::LayerShellOverlay)
        popups = LayerShellPopups::connect();
    if (way == PopupWay::NotShown || (way == PopupWay::LayerShellOverlay && !popups))
        popups = std::make_shared<WithheldPopups>();
    return popups;
}

} // namespace

PopupWay ChooseNativePopupWay()
{
    return ChoosePopupWayWith(std::getenv("QT_QPA_PLATFORM"));
}

KeyOutputChoice ChooseNativeKeyOutput(std::string_view keyOutputSetting)
{
    return ChooseKeyOutput(ProbeKeyOutputs(), keyOutputSetting);
}

std::shared_ptr<KeyOutput> NativeKeyOutput(const KeyOutputChoice& keys, const KeyOutputContext& context)
{
    return MakeKeyOutput(keys.backend, keys, context);
}

Desktop NativeDesktop(std::shared_ptr<KeyOutput> keys)
{
    Desktop desktop;
    desktop.speaker = std::make_shared<AlsaBeeper>();
    desktop.keys = std::move(keys);
    const SessionKind session = SessionKindOf(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"),
                                              std::getenv("DISPLAY"));
    if (session == SessionKind::Wayland) {
        auto focus = std::make_shared<WaylandForegroundGuard>();
        if (desktop.keys)
            desktop.keys = std::make_shared<FocusCheckedKeyOutput>(desktop.keys, focus);
        desktop.focus = focus;
        const QByteArray platform = QGuiApplication::platformName().toUtf8();
        const PopupWay way = ChoosePopupWayWith(platform.constData());
        desktop.popupsUnmanaged = way == PopupWay::XWaylandWindows;
        desktop.popups = PopupsFor(way);
    } else {
        desktop.focus = std::make_shared<X11ForegroundGuard>();
    }
    desktop.autoStart = std::make_shared<XdgAutoStartEntry>();
    return desktop;
}

Desktop NativeDesktop()
{
    return NativeDesktop(NativeKeyOutput(ChooseNativeKeyOutput("auto"), {}));
}

} // namespace kavindo
