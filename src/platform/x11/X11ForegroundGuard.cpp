#include "platform/x11/X11ForegroundGuard.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace kavindo {

namespace {

// We use Qt's own xcb connection: xcb reports errors (a window that vanished
// meanwhile) in its replies instead of ending the process as Xlib's default does.
xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::uint32_t FocusedWindow(xcb_connection_t* c)
{
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return reply ? reply->focus : XCB_NONE;
}

std::uint32_t RootWindow(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

constexpr int kWatchIntervalMs = 300;

} // namespace

X11ForegroundGuard::X11ForegroundGuard(QObject* parent)
    : QObject(parent)
{
    m_watch.setInterval(kWatchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &X11ForegroundGuard::rememberExternalFocus);
    if (Connection()) {
        rememberExternalFocus(); // before any window of ours can have taken the focus
        m_watch.start();
    }
}

void X11ForegroundGuard::rememberExternalFocus()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    const std::uint32_t focus = FocusedWindow(c);
    if (focus != XCB_NONE && focus != XCB_INPUT_FOCUS_POINTER_ROOT && focus != RootWindow(c) && !isOurs(focus))
        m_lastExternal = focus;
}

void X11ForegroundGuard::keepFocusAway()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    rememberExternalFocus();
    // Ours, or nobody's: a dialog of ours that just closed leaves the focus with
    // the root window, where typed keys would be lost.
    const std::uint32_t focus = FocusedWindow(c);
    const bool nobodys = focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == RootWindow(c);
    if (!nobodys && !isOurs(focus))
        return;
    const std::uint32_t target = m_lastExternal != 0 && exists(m_lastExternal) ? m_lastExternal : RootWindow(c);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, target, XCB_CURRENT_TIME);
    xcb_flush(c);
}

bool X11ForegroundGuard::isOurs(std::uint32_t window) const
{
    for (const QWindow* ours : QGuiApplication::allWindows()) {
        if (ours->handle() && ours->winId() == window)
            return true;
    }
    return false;
}

bool X11ForegroundGuard::exists(std::uint32_t window) const
{
    xcb_connection_t* c = Connection();
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace kavindo
