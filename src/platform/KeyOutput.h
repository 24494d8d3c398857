#pragma once

#include <cstdint>
#include <string>

namespace kavindo {

// Key codes of the key events, with the values of the Windows virtual keys the
// typing rules are written in. Letters and digits use their upper-case ASCII
// code ('A' = 0x41, '1' = 0x31).
enum class VirtualKey : std::uint8_t {
    Return = 0x0D,
    Shift = 0x10,
    Control = 0x11,
    Space = 0x20,
    Subtract = 0x6D, // the numeric keypad's minus
};

// One synthesised key event. A Character event asks for one character to reach
// the focused window however the keyboard must be worked to produce it.
struct KeyEvent {
    enum class Kind : std::uint8_t { Down, Up, Character };

    Kind kind = Kind::Down;
    std::uint8_t key = 0;      // Down, Up: the virtual key
    bool extended = false;     // Down, Up: the extended-key flag
    char32_t character = 0;    // Character: the Unicode code point

    static KeyEvent down(std::uint8_t key, bool extended = true) { return {Kind::Down, key, extended, 0}; }
    static KeyEvent down(VirtualKey key, bool extended = true) { return down(static_cast<std::uint8_t>(key), extended); }
    static KeyEvent up(std::uint8_t key, bool extended = true) { return {Kind::Up, key, extended, 0}; }
    static KeyEvent up(VirtualKey key, bool extended = true) { return up(static_cast<std::uint8_t>(key), extended); }
    static KeyEvent typed(char32_t character) { return {Kind::Character, 0, false, character}; }

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Synthesised keyboard input to whatever window has the focus.
class KeyOutput {
public:
    virtual ~KeyOutput() = default;

    // Makes ready to send a sequence of events. False, with a reason for the
    // user, when no key can be sent (no display, no input extension).
    virtual bool begin(std::string& reason) = 0;

    // Sends one event at once. A character key pressed down without its up event
    // reaches the window as one press of that key.
    virtual void send(const KeyEvent& event) = 0;

    // Ends the sequence: lifts any key still held and gives back whatever the
    // backend borrowed to produce the characters.
    virtual void end() = 0;
};

} // namespace kavindo
