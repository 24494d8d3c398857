#pragma once

#include "platform/inputmethod/FrameworkInputMethodSwitch.h"

#include <string>

namespace kavindo {

// The framework found and how identifiers are typed through it, as `scan
// --check` prints it; desktop is XDG_CURRENT_DESKTOP (null when unset).
std::string InputMethodReport(const FrameworkFinding& finding, const char* desktop);

// One line of it for `scan --status`.
std::string InputMethodSummary(const FrameworkFinding& finding);

} // namespace kavindo
