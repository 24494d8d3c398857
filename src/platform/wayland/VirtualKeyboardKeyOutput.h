#pragma once

#include "platform/KeyOutput.h"
#include "platform/wayland/SeatKeymap.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct xkb_context;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace kavindo {

// Key output on wlroots compositors (sway, labwc, Hyprland) through the
// virtual-keyboard protocol, on a Wayland connection of its own (the caller's
// thread is not the GUI thread).
//
// The keyboard brings its own keymap, built here with xkbcommon: every
// character to type sits alone on a key of one level, so what arrives is that
// character whatever layout the user's keyboard has, and the keyboard's own
// modifier state starts empty, so the user's Caps Lock changes nothing. A
// character the keymap lacks is added to it, and the keymap sent again, before
// its key is pressed. The keymap also goes again at the start of a sequence
// unless the seat's keymaps show that ours is still in force.
//
// Every press gets its release; end() and the destructor lift whatever is
// still held, so no key outlives the typing.
class VirtualKeyboardKeyOutput : public KeyOutput {
public:
    VirtualKeyboardKeyOutput() = default;
    ~VirtualKeyboardKeyOutput() override;
    VirtualKeyboardKeyOutput(const VirtualKeyboardKeyOutput&) = delete;
    VirtualKeyboardKeyOutput& operator=(const VirtualKeyboardKeyOutput&) = delete;

    bool begin(std::string& reason) override;
    void send(const KeyEvent& event) override;
    void end() override;

    // Registry callbacks.
    void addGlobal(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);

private:
    bool connect(std::string& reason);
    void disconnect();
    bool compileKeymap();
    bool uploadKeymap();
    std::uint32_t keycodeOf(std::uint32_t keysym);
    void press(std::uint32_t keycode);
    void release(std::uint32_t keycode);
    void tap(std::uint32_t keysym);
    void pressModifier(std::uint8_t key);
    void releaseModifier(std::uint8_t key);
    void sendModifiers();
    void releaseAll();
    bool holding(std::uint8_t key) const;

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    zwp_virtual_keyboard_manager_v1* m_manager = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
    xkb_context* m_xkb = nullptr;
    std::vector<std::uint32_t> m_keysyms;   // the keymap: keysym of each key in keycode order
    std::string m_keymap;                   // m_keysyms compiled, as the compositor is sent it
    std::unique_ptr<SeatKeymap> m_seatKeymap; // the keymap the seat announced last, as its clients see it
    std::vector<std::uint8_t> m_held;       // virtual keys of the modifiers held down
    std::vector<std::uint32_t> m_pressed;   // keycodes down at the compositor
    std::uint32_t m_shiftMask = 0;
    std::uint32_t m_controlMask = 0;
    // The program's end may lift the keys from another thread while a reader
    // thread that did not stop in time still types.
    std::mutex m_mutex;
};

} // namespace kavindo
