#pragma once

#include <functional>

namespace kavindo {

// Runs the settings dialog modally; true when it was closed with OK (saved).
// The main window provides it; an empty one means there is no settings dialog
// to open, and the log-in then offers none.
using SettingsDialogOpener = std::function<bool()>;

} // namespace kavindo
