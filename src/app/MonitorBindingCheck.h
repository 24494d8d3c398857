#pragma once

#include <string>

namespace kavindo {

// `scan --check`: per bound button, whether the monitor watches it over the
// accessibility bus or, for a Windows program under Wine, through its helper
// in the program's Wine prefix, and whether that helper can be started there.
// One line per bound button, each ending in a line break; none when nothing is bound.
std::string MonitorBindingCheck();

} // namespace kavindo
