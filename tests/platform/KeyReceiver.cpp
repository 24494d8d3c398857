// key-receiver: a plain X11 application for the typing tests. It takes the
// keyboard focus and appends what arrives to a file, as text (through an input
// context, the way applications read keys), Enter as a line break and
// shortcuts as "<Ctrl+Shift+1>". It creates FILE.ready, holding its window's
// id, once it has the focus. A KEY_RECEIVER_SYNC client message is answered by
// writing its first number to FILE.synced: by then every key that reached the
// server before the message is in FILE.
//
//   key-receiver FILE [--caps-lock]
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Append(int fd, const std::string& text)
{
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::perror("key-receiver: write");
}

// Written aside and renamed, so that whoever sees the file sees all of it.
void WriteWhole(const std::string& path, const std::string& text)
{
    const std::string part = path + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        std::perror("key-receiver: open");
        return;
    }
    Append(fd, text);
    ::close(fd);
    if (std::rename(part.c_str(), path.c_str()) != 0)
        std::perror("key-receiver: rename");
}

std::string Shortcut(Display* display, const XKeyEvent& key)
{
    std::string text = "<Ctrl";
    if (key.state & ShiftMask)
        text += "+Shift";
    const KeySym base = XkbKeycodeToKeysym(display, static_cast<KeyCode>(key.keycode), 0, 0);
    const char* name = XKeysymToString(base);
    text += '+';
    text += name ? name : "?";
    return text + '>';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: key-receiver FILE [--caps-lock]\n");
        return 2;
    }
    const std::string path = argv[1];
    const bool capsLock = argc > 2 && std::strcmp(argv[2], "--caps-lock") == 0;
    if (!std::setlocale(LC_ALL, "C.UTF-8"))
        std::setlocale(LC_ALL, "");
    XSetLocaleModifiers("@im=none");

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "key-receiver: no display\n");
        return 1;
    }
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (out < 0) {
        std::perror("key-receiver: open");
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 300, 80, 1, 0, 0xFFFFFF);
    XStoreName(display, window, "key-receiver");
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
    XMapWindow(display, window);
    const Atom sync = XInternAtom(display, "KEY_RECEIVER_SYNC", False);

    XIM im = XOpenIM(display, nullptr, nullptr, nullptr);
    XIC ic = im ? XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                            XNFocusWindow, window, nullptr)
                : nullptr;
    if (!ic) {
        std::fprintf(stderr, "key-receiver: no input context\n");
        return 1;
    }

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (XFilterEvent(&event, None))
            continue;
        switch (event.type) {
        case MapNotify:
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            break;
        case FocusIn:
            if (capsLock)
                XkbLockModifiers(display, XkbUseCoreKbd, LockMask, LockMask);
            XSync(display, False);
            WriteWhole(path + ".ready", std::to_string(window));
            break;
        case ClientMessage:
            if (event.xclient.message_type == sync)
                WriteWhole(path + ".synced", std::to_string(event.xclient.data.l[0]));
            break;
        case MappingNotify:
            XRefreshKeyboardMapping(&event.xmapping);
            break;
        case KeyPress: {
            const KeySym base = XkbKeycodeToKeysym(display, static_cast<KeyCode>(event.xkey.keycode), 0, 0);
            if (IsModifierKey(base))
                break;
            if (event.xkey.state & ControlMask) {
                Append(out, Shortcut(display, event.xkey));
                break;
            }
            char text[64];
            KeySym keysym = NoSymbol;
            Status status = 0;
            const int length = Xutf8LookupString(ic, &event.xkey, text, sizeof text, &keysym, &status);
            if (keysym == XK_Return || keysym == XK_KP_Enter)
                Append(out, "\n");
            else if (status == XLookupChars || status == XLookupBoth)
                Append(out, std::string(text, static_cast<std::size_t>(length)));
            break;
        }
        default:
            break;
        }
    }
}
