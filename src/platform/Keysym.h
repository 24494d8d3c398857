#pragma once

#include "platform/KeyOutput.h"

#include <cstdint>

namespace kavindo {

// The X keysyms that the key events stand for. The backends that reach the
// keyboard by keysym (XTest, the desktop portal, a layout looked up through
// xkbcommon) agree on them here, without the X headers.
namespace keysym {

inline constexpr std::uint32_t kNoSymbol = 0;
inline constexpr std::uint32_t kReturn = 0xFF0D;
inline constexpr std::uint32_t kKeypadSubtract = 0xFFAD;
inline constexpr std::uint32_t kShiftLeft = 0xFFE1;
inline constexpr std::uint32_t kControlLeft = 0xFFE3;

// Latin-1 characters are their own keysyms; every other one is the Unicode
// keysym range's.
constexpr std::uint32_t ForCharacter(char32_t c)
{
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF))
        return c;
    return 0x01000000u | c;
}

// The character a virtual key means when typed, given whether Shift is held.
constexpr std::uint32_t ForVirtualKey(std::uint8_t key, bool shift)
{
    if (key >= 'A' && key <= 'Z')
        return shift ? key : key - 'A' + 'a';
    if ((key >= '0' && key <= '9') || key == ' ')
        return key;
    switch (static_cast<VirtualKey>(key)) {
    case VirtualKey::Subtract:
        return kKeypadSubtract;
    case VirtualKey::Return:
        return kReturn;
    default:
        return kNoSymbol;
    }
}

// The left-hand modifier key that a Shift or Control virtual key means.
constexpr std::uint32_t ForModifier(std::uint8_t key)
{
    return key == static_cast<std::uint8_t>(VirtualKey::Shift) ? kShiftLeft : kControlLeft;
}

} // namespace keysym
} // namespace kavindo
