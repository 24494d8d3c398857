#pragma once

#include "platform/PopupSurface.h"

namespace kavindo {

// For a Wayland desktop that offers neither XWayland nor the layer shell: any
// window shown there is one the compositor may give the keyboard focus, and
// the keys of the next card would be refused. The information window and the
// message tip are therefore not shown at all: the operator sees no pop-up,
// and the keys reach the application the user works in.
class WithheldPopups : public PopupSurfaces {
public:
    std::unique_ptr<PopupSurface> create() override;
};

} // namespace kavindo
