#include "gui/MessageTip.h"
#include "gui/InfoWindow.h"
#include "support/RecordingBeeper.h"
#include "core/CardHolder.h"

#include "support/EventuallyHandlingEvents.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QWindow>

// Xlib's macros clash with Qt's names, so it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace kavindo;
using namespace kavindo::test;

namespace {

Display* XDisplay()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
}

// The X server's own idea of the focus, not Qt's.
unsigned long FocusedXWindow()
{
    Window focused = 0;
    int revertTo = 0;
    XGetInputFocus(XDisplay(), &focused, &revertTo);
    return focused;
}

// A window manager announces itself on the root window.
bool WindowManagerRuns()
{
    const Atom check = XInternAtom(XDisplay(), "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int rc = XGetWindowProperty(XDisplay(), DefaultRootWindow(XDisplay()), check, 0, 1, False,
                                      AnyPropertyType, &type, &format, &count, &after, &data);
    if (data)
        XFree(data);
    return rc == Success && count == 1;
}

// What every window manager reads before it gives a window the focus: the
// input hint, and a user time of 0 for "do not activate on map".
bool AsksNeverToBeFocused(const QWidget& popup)
{
    bool refusesInput = false;
    if (XWMHints* hints = XGetWMHints(XDisplay(), popup.winId())) {
        refusesInput = (hints->flags & InputHint) && !hints->input;
        XFree(hints);
    }
    const Atom userTime = XInternAtom(XDisplay(), "_NET_WM_USER_TIME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(XDisplay(), popup.winId(), userTime, 0, 1, False, AnyPropertyType, &type, &format, &count,
                       &after, &data);
    const bool noUserTime = data && count == 1 && *reinterpret_cast<unsigned long*>(data) == 0;
    if (data)
        XFree(data);
    return refusesInput && noUserTime;
}

// The window manager handles what it is asked in order. It answers a request
// for the frame a new, unmapped window would get by setting a property on that
// window; once the property is there, everything asked before is done.
bool WindowManagerCaughtUp()
{
    Display* display = XDisplay();
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    const bool answered = EventuallyHandlingEvents([&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, probe, extents, 0, 4, False, AnyPropertyType, &type, &format, &count, &after,
                           &data);
        if (data)
            XFree(data);
        return count == 4;
    });
    XDestroyWindow(display, probe);
    XFlush(display);
    return answered;
}

// A window manager that is still starting can lose a map request (openbox
// does): show the window again until it appears.
bool ShowUntilExposed(QWidget& window)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        window.show();
        if (EventuallyHandlingEvents([&] { return window.windowHandle()->isExposed(); }, std::chrono::seconds(2)))
            return true;
        window.hide();
    }
    return false;
}

TEST(PopupFocus, PopupsLeaveTheFocusWithTheApplicationTheUserWorksIn)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(EventuallyHandlingEvents(WindowManagerRuns)) << "no window manager on the display";
    TempDir dir;
    ScopedCurrentDir cwd(dir.path());

    QLineEdit target;
    target.resize(300, 40);
    ASSERT_TRUE(ShowUntilExposed(target));
    // As if the user had clicked into it: straight to the server, past the
    // window manager's rules for programs that ask for the focus.
    XSetInputFocus(XDisplay(), target.winId(), RevertToParent, CurrentTime);
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return FocusedXWindow() == target.winId() && target.hasFocus(); }))
        << "the receiving window never got the focus";

    Settings settings;
    settings.Show = true;
    RecordingBeeper beeper;
    InfoWindow info(settings, beeper);
    MessageTip tip;
    CardHolder holder;
    holder.Name = "赵六";
    holder.State = HolderStatus::Normal;

    info.place();
    info.fill(holder);
    info.showInfo();
    tip.place();
    tip.showTip("请到一卡通中心更新条码 !");
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return info.windowHandle()->isExposed() && tip.windowHandle()->isExposed(); }));
    // The same card again shows the window once more.
    info.showInfo();
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return info.windowHandle()->isExposed(); }));

    // A window manager hands the focus over while it maps a window: once it
    // has answered a later request, any hand-over has happened.
    ASSERT_TRUE(WindowManagerCaughtUp()) << "the window manager never answered";
    EXPECT_EQ(FocusedXWindow(), target.winId());
    EXPECT_EQ(QGuiApplication::focusWindow(), target.windowHandle());
    EXPECT_TRUE(target.hasFocus());
    EXPECT_TRUE(AsksNeverToBeFocused(info));
    EXPECT_TRUE(AsksNeverToBeFocused(tip));
}

} // namespace
