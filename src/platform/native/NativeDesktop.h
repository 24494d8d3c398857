#pragma once

#include "platform/Desktop.h"

namespace kavindo {

// The backends of an X11 desktop: XTest keys, the X11 focus guard, the ALSA
// speaker and the XDG autostart folder. Call with the QGuiApplication running:
// the focus guard watches through Qt's own X connection.
Desktop NativeDesktop();

} // namespace kavindo
