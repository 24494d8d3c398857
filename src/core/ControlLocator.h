#pragma once

#include "core/ButtonBinding.h"

#include <array>
#include <string>

namespace kavindo {

// Where a control sits in another program, in terms that survive a restart of
// that program: the program's accessible name, the title of its window, the
// child indexes from that window down to the control ("0/2/1") and the
// control's role ("push button", "text"); an empty path: no locator. The
// numeric identifiers of the binding records stay as the monitor's first test;
// a locator narrows it down.
struct ControlLocator {
    std::string program;
    std::string window;
    std::string path;
    std::string role;

    bool operator==(const ControlLocator&) const = default;
};

struct BindingLocator {
    ControlLocator button;
    ControlLocator amount;
};

using BindingLocators = std::array<BindingLocator, kButtonBindingCount>;

// Section "HOOK", beside the binding records' keys and under the same rule: a
// binding is read only when its amount key is above 0, else it keeps what it held.
void LoadBindingLocators(const IniDocument& file, BindingLocators& locators);

// Puts all five into the file's document.
void StoreBindingLocators(IniDocument& file, const BindingLocators& locators);

} // namespace kavindo
