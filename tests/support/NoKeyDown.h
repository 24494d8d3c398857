#pragma once

#include <X11/Xlib.h>

#include <algorithm>
#include <iterator>

namespace kavindo::test {

// No key of the keyboard of the X server of $DISPLAY is down: once typing is
// over, every press has had its release.
inline bool NoKeyDown()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    char keys[32];
    XQueryKeymap(display, keys);
    XCloseDisplay(display);
    return std::all_of(std::begin(keys), std::end(keys), [](char byte) { return byte == 0; });
}

} // namespace kavindo::test
