#pragma once

#include <string>

namespace kavindo {

// The per-user folder that holds what the program writes as it runs: the log
// ("Log"), the photo cache ("Photos") and the deduction journal. It does not
// depend on the working folder: $KAVINDO_DATA_DIR when set and not empty (a
// relative value, "." included, is taken from the working folder, for sites that
// keep everything there), else $XDG_DATA_HOME/kavindo, else
// $HOME/.local/share/kavindo. Read anew at every call, like SystemDirectory().
std::string DataDirectory();

} // namespace kavindo
