#pragma once

#include "core/ControlLocator.h"

#include <cstdint>
#include <string>

namespace kavindo {

// What the window picker learns about the control under a screen point.
struct PickedControl {
    std::uint32_t id = 0; // the binding records' identifier: 1 + index among its parent's children
    std::string text;     // a button's caption, an input box's contents
    ControlLocator locator;
};

// Finds another program's control at a point of the screen, for binding it to
// automatic deduction. Implemented by the monitor library's binding: only the
// monitor knows how it will recognise the control again.
class ControlPicker {
public:
    virtual ~ControlPicker() = default;

    // x and y in the X screen's pixels. False, with the reason, when no control
    // can be identified there.
    virtual bool PickControl(int x, int y, PickedControl& control, std::string& reason) = 0;
};

} // namespace kavindo
