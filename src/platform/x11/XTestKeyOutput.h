#pragma once

#include "platform/KeyOutput.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

typedef struct _XDisplay Display;
typedef struct _XkbDesc* XkbDescPtr;

namespace kavindo {

// Key output on X11 through the XTest extension, on a connection of its own
// (the caller's thread is not the GUI thread).
//
// The key events come in the terms of the typing rules (virtual keys with
// Shift held around capitals); what must arrive is the character they mean,
// whatever the keyboard layout and Caps Lock. So each character key is looked
// up by keysym in the current keyboard map and pressed with exactly the
// modifiers its level needs, the locked ones taken into account. A character
// no key produces is put on a spare keycode for the moment.
//
// Every press gets its release: on X11 a key left down stays down after the
// typing is over and auto-repeats.
class XTestKeyOutput : public KeyOutput {
public:
    XTestKeyOutput() = default;
    ~XTestKeyOutput() override;
    XTestKeyOutput(const XTestKeyOutput&) = delete;
    XTestKeyOutput& operator=(const XTestKeyOutput&) = delete;

    bool begin(std::string& reason) override;
    void send(const KeyEvent& event) override;
    void end() override;

private:
    struct Placement {
        std::uint8_t keycode = 0;
        unsigned modifiers = 0; // modifiers to hold besides the locked ones
    };

    bool connect(std::string& reason);
    void disconnect();
    bool keyboardChanged();
    void loadKeyboardMap();
    void loadKeyboardState();
    void pressModifier(std::uint8_t key);
    void releaseModifier(std::uint8_t key);
    void pressShortcutKey(unsigned long keysym);
    void typeKeysym(unsigned long keysym);
    bool findKeysym(unsigned long keysym, Placement& placement);
    bool borrowKeycode(unsigned long keysym);
    void restoreBorrowedKeycodes();
    void tap(std::uint8_t keycode, unsigned modifiers);
    std::uint8_t modifierKeycode(unsigned mask) const;
    unsigned heldModifiers() const;

    Display* m_display = nullptr;
    bool m_serverLost = false; // set by Xlib on this thread when the display broke
    XkbDescPtr m_keyboard = nullptr;
    int m_xkbEventBase = 0;
    unsigned m_lockedModifiers = 0; // Caps Lock, Num Lock as they are while typing
    int m_group = 0;
    unsigned m_typingModifiers = 0; // modifiers that may be held to reach a level
    std::vector<std::uint8_t> m_held; // modifier keycodes our events hold down
    std::vector<std::uint8_t> m_borrowed;
    // The program's end may lift the keys from another thread while a reader
    // thread that did not stop in time still types.
    std::mutex m_mutex;
};

} // namespace kavindo
