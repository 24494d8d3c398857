#pragma once

#include <cstdint>
#include <memory>

namespace kavindo {

// A place on screen for the picture of one of the program's small windows (the
// information window, the message tip), on top of every other window and
// never with the keyboard focus: for the desktops where an ordinary window
// cannot be kept from taking it, so that the keys of a card still reach the
// application the user works in.
class PopupSurface {
public:
    virtual ~PopupSurface() = default;

    // Shows the picture, 32-bit premultiplied ARGB pixels in the machine's
    // byte order, in rows of `stride` bytes, with its top-left corner x, y
    // pixels from the top-left corner of the screen; a picture already shown
    // is replaced.
    virtual void show(const std::uint8_t* pixels, int width, int height, int stride, int x, int y) = 0;
    virtual void hide() = 0;
};

// Where PopupSurfaces come from: one for each window.
class PopupSurfaces {
public:
    virtual ~PopupSurfaces() = default;

    virtual std::unique_ptr<PopupSurface> create() = 0;
};

} // namespace kavindo
