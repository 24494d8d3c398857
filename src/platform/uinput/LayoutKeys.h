#pragma once

#include "platform/uinput/LayoutNames.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace kavindo {

// Which key of a keyboard layout gives a keysym, and which level shifts must
// be held for it, in the codes of the kernel's input events (an XKB keycode
// less 8). The layout is compiled with xkbcommon from its names.
class LayoutKeys {
public:
    struct Placement {
        std::uint16_t code = 0; // KEY_* of linux/input-event-codes.h
        bool shift = false;
        bool levelThree = false; // AltGr
        friend bool operator==(const Placement&, const Placement&) = default;
    };

    // Null, with a reason, when xkbcommon cannot compile the layout.
    static std::unique_ptr<LayoutKeys> compile(const LayoutNames& names, std::string& reason);
    // The same from the text of a whole keymap, as a compositor hands it out.
    static std::unique_ptr<LayoutKeys> compile(const std::string& keymapText, std::string& reason);
    ~LayoutKeys();
    LayoutKeys(const LayoutKeys&) = delete;
    LayoutKeys& operator=(const LayoutKeys&) = delete;

    // The key that gives keysym in the first group, with the fewest shifts
    // held, when Caps Lock is as capsLock says. Nothing when no key of the
    // layout gives it.
    std::optional<Placement> find(std::uint32_t keysym, bool capsLock) const;

    // The key whose first level is keysym (a modifier such as Shift_L).
    std::optional<std::uint16_t> keyOf(std::uint32_t keysym) const;

private:
    LayoutKeys(xkb_context* context, xkb_keymap* keymap);

    xkb_context* m_context;
    xkb_keymap* m_keymap;
    xkb_state* m_state;
    std::uint32_t m_shiftMask = 0;
    std::uint32_t m_levelThreeMask = 0; // 0 when the layout has no AltGr key
    std::uint32_t m_capsMask = 0;
};

} // namespace kavindo
