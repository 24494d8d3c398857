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

// Creates the data folder with "Log" and "Photos" in it where they are missing.
// Empty when all three are there; otherwise one line naming the folder that
// could not be made and why, for the log (when it can be written) and a notice.
std::string CreateDataFolders();

} // namespace kavindo
