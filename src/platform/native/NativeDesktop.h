#pragma once

#include "platform/Desktop.h"
#include "platform/native/KeyOutputChoice.h"
#include "platform/native/PopupWay.h"

#include <functional>
#include <string>
#include <string_view>

namespace kavindo {

// Chooses the key output for this desktop from what it offers and the
// KeyOutput setting ("auto" or a backend's name), with the reasons.
KeyOutputChoice ChooseNativeKeyOutput(std::string_view keyOutputSetting);

// How the information window and the message tip will be shown here, as far
// as the environment tells before Qt starts (`scan --check`).
PopupWay ChooseNativePopupWay();

// What a key output needs of the program besides the choice.
struct KeyOutputContext {
    // Where the key output keeps what it must remember between runs (the
    // desktop portal's approval); empty keeps nothing.
    std::string stateFolder;
    // Told once, from any thread, when a way of typing is refused or missing
    // and the keys go the next way: for the message tip and the log.
    std::function<void(const std::string&)> notice;
};

// The chosen key output: the desktop portal's with the next available one
// behind it, or the chosen backend alone. Call with the QGuiApplication running.
std::shared_ptr<KeyOutput> NativeKeyOutput(const KeyOutputChoice& keys, const KeyOutputContext& context);

// The backends of the desktop the program runs on: the given key output, the
// focus guard, the ALSA speaker and the XDG autostart folder. On Wayland the
// focus cannot be handed back, so the keys are refused while one of our own
// windows has it, and the small windows are shown so that they never take it:
// past the window manager under XWayland, else on layer surfaces (or
// withheld). Call with the QGuiApplication running: the focus guards watch
// through Qt.
Desktop NativeDesktop(std::shared_ptr<KeyOutput> keys);
Desktop NativeDesktop();

} // namespace kavindo
