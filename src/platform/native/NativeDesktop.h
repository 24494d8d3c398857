#pragma once

#include "platform/Desktop.h"
#include "platform/native/KeyOutputChoice.h"

#include <string_view>

namespace kavindo {

// Chooses the key output for this desktop from what it offers and the
// KeyOutput setting ("auto" or a backend's name), with the reasons.
KeyOutputChoice ChooseNativeKeyOutput(std::string_view keyOutputSetting);

// The backends of the desktop the program runs on: the chosen key output, the
// focus guard, the ALSA speaker and the XDG autostart folder. On Wayland the
// focus cannot be handed back, so the keys are refused while one of our own
// windows has it. Call with the QGuiApplication running: the focus guards
// watch through Qt.
Desktop NativeDesktop(const KeyOutputChoice& keys);
Desktop NativeDesktop();

} // namespace kavindo
