#pragma once

#include "platform/AutoStartEntry.h"
#include "platform/Beeper.h"
#include "platform/ForegroundGuard.h"
#include "platform/KeyOutput.h"

#include <memory>

namespace kavindo {

// What the program takes from the desktop it runs on. The program chooses the
// backends; every layer below it sees only these interfaces.
struct Desktop {
    std::shared_ptr<Beeper> speaker;
    std::shared_ptr<KeyOutput> keys;
    std::shared_ptr<ForegroundGuard> focus;
    std::shared_ptr<AutoStartEntry> autoStart;
};

} // namespace kavindo
