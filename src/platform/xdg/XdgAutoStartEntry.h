#pragma once

#include "platform/AutoStartEntry.h"

namespace kavindo {

// The desktop entry in the XDG autostart folder (see AutoStart.h).
class XdgAutoStartEntry : public AutoStartEntry {
public:
    bool enable(std::string_view programPath) override;
    bool disable() override;
    std::string location() const override;
};

} // namespace kavindo
