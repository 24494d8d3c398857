#pragma once

#include <string>

namespace kavindo {

// What `scan --check` prints for an installer: where the settings file is and
// whether it could be read, then every key as the program loads it, one per
// line as "section.key = value". Credentials are shown only as (set) or (empty).
// Before the keys, one "warning: " line for each value that reads differently
// from how it looks (see LoadSettings).
std::string SettingsReport();

} // namespace kavindo
