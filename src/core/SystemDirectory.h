#pragma once

#include <string>

namespace kavindo {

// The machine-wide folder that holds the settings file: $KAVINDO_SYSTEM_DIR when
// set and not empty, else /etc/kavindo. Read anew at every call, as the settings
// file's location is built anew at every access.
std::string SystemDirectory();

} // namespace kavindo
