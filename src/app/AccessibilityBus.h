#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kavindo {

// The desktop's accessibility bus as it is now, asked over the session bus:
// whether the desktop's accessibility switch is on, and which programs show
// themselves there. Asked for `scan --check`, never on the window's thread.
class AccessibilityBus {
public:
    // Nothing when the session bus or its accessibility service cannot be reached.
    static std::optional<bool> SwitchedOn();
    // The names of the programs on the bus; nothing when it cannot be reached.
    static std::optional<std::vector<std::string>> ProgramNames();
};

} // namespace kavindo
