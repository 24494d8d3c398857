#pragma once

#include "platform/KeyOutput.h"

#include <ostream>

namespace kavindo {

// Readable key events in test failures: "down 0x41", "up 0x10 ext", "char U+5F20".
inline void PrintTo(const KeyEvent& event, std::ostream* out)
{
    const auto flags = out->flags();
    if (event.kind == KeyEvent::Kind::Character) {
        *out << "char U+" << std::hex << static_cast<unsigned>(event.character);
    } else {
        *out << (event.kind == KeyEvent::Kind::Down ? "down 0x" : "up 0x") << std::hex
             << static_cast<unsigned>(event.key) << (event.extended ? " ext" : "");
    }
    out->flags(flags);
}

} // namespace kavindo
