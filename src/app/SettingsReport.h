#pragma once

#include <string>

namespace kavindo {

// What `scan --check` prints for an installer: where the settings file is and
// whether it could be read, a line for each thing to mend in it (a value that
// is not UTF-8, a malformed key file), then every key as the program loads it,
// one per line as "section.key = value". Credentials are shown only as (set)
// or (empty). Before the keys, one "warning: " line for each value that reads
// differently from how it looks (see LoadSettings).
std::string SettingsReport();

// True when a settings file is there but cannot be used (a folder, a huge,
// binary or unreadable file): `scan --check` then ends with status 1.
bool SettingsFileUnusable();

} // namespace kavindo
