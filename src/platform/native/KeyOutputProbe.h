#pragma once

#include "platform/native/KeyOutputChoice.h"

namespace kavindo {

// Looks at the desktop for what each key output backend needs: the session
// kind from the environment, the portal's RemoteDesktop interface on the
// session bus, the virtual-keyboard manager among the Wayland compositor's
// globals, write access to /dev/uinput, an X display with XTest. Each probe
// connects, asks and disconnects; none sends a key. Needs a QCoreApplication
// for the bus.
KeyOutputFacts ProbeKeyOutputs();

} // namespace kavindo
