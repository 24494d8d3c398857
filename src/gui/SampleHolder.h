#pragma once

#include "gui/InfoContent.h"

namespace kavindo {

// What the information window shows for Esc on the main window: texts of the
// longest kinds it must hold, so that an installer can check its look.
InfoContent SampleHolder();

} // namespace kavindo
