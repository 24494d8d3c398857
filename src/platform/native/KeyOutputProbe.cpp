#include "platform/native/KeyOutputProbe.h"

#include "platform/native/WaylandGlobalNames.h"
#include "platform/uinput/UinputKeyOutput.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <cstring>

namespace kavindo {

namespace {

// A first call may start the portal service, which takes a moment.
constexpr int kPortalTimeoutMs = 5000;

BackendProbe Probe(bool available, std::string detail)
{
    return {available, std::move(detail)};
}

BackendProbe ProbePortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Probe(false, "no session bus");
    // The portal exports RemoteDesktop only when one of its backends implements it.
    QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                      QStringLiteral("/org/freedesktop/portal/desktop"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.portal.RemoteDesktop") << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, kPortalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return Probe(false, "the desktop portal offers no RemoteDesktop interface (" +
                                reply.errorName().toStdString() + ")");
    const int version = reply.arguments().value(0).value<QDBusVariant>().variant().toInt();
    return Probe(true, "the desktop portal offers RemoteDesktop version " + std::to_string(version));
}

BackendProbe ProbeVirtualKeyboard()
{
    std::string reason;
    const std::optional<std::set<std::string>> globals = WaylandGlobalNames(reason);
    if (!globals)
        return Probe(false, reason);
    if (!globals->count("zwp_virtual_keyboard_manager_v1"))
        return Probe(false, "the compositor does not offer zwp_virtual_keyboard_manager_v1");
    if (!globals->count("wl_seat"))
        return Probe(false, "the compositor has no seat");
    return Probe(true, "the compositor offers zwp_virtual_keyboard_manager_v1");
}

BackendProbe ProbeUinput()
{
    if (!UinputKeyOutput::writable())
        return Probe(false, std::string("/dev/uinput is not writable: ") + std::strerror(errno));
    return Probe(true, "/dev/uinput is writable");
}

BackendProbe ProbeXTest()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return Probe(false, "no X display (DISPLAY is not set)");
    Display* display = XOpenDisplay(name);
    if (!display)
        return Probe(false, std::string("cannot connect to the X display ") + name);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    const bool xtest = XTestQueryExtension(display, &event, &error, &major, &minor);
    XCloseDisplay(display);
    if (!xtest)
        return Probe(false, std::string("the X display ") + name + " has no XTest extension");
    return Probe(true, std::string("the X display ") + name + " offers XTest");
}

} // namespace

KeyOutputFacts ProbeKeyOutputs()
{
    KeyOutputFacts facts;
    facts.session = SessionKindOf(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"),
                                  std::getenv("DISPLAY"));
    facts[KeyOutputBackend::XTest] = ProbeXTest();
    // On X11 only XTest is used; asking the bus could start a portal for nothing.
    if (facts.session == SessionKind::X11) {
        for (const KeyOutputBackend b : {KeyOutputBackend::Portal, KeyOutputBackend::VirtualKeyboard, KeyOutputBackend::Uinput})
            facts[b] = Probe(false, "not looked for on an X11 session");
        return facts;
    }
    facts[KeyOutputBackend::Portal] = ProbePortal();
    facts[KeyOutputBackend::VirtualKeyboard] = ProbeVirtualKeyboard();
    facts[KeyOutputBackend::Uinput] = ProbeUinput();
    return facts;
}

} // namespace kavindo
