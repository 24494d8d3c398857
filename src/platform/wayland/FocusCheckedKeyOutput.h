#pragma once

#include "platform/KeyOutput.h"

#include <memory>

namespace kavindo {

class WaylandForegroundGuard;

// A key output that refuses to start while one of the program's own windows
// has the focus, where the focus cannot be handed back (Wayland): the
// identifier would land in our own window.
class FocusCheckedKeyOutput : public KeyOutput {
public:
    FocusCheckedKeyOutput(std::shared_ptr<KeyOutput> keys, std::shared_ptr<const WaylandForegroundGuard> focus);

    bool begin(std::string& reason) override;
    void send(const KeyEvent& event) override;
    void end() override;

private:
    std::shared_ptr<KeyOutput> m_keys;
    std::shared_ptr<const WaylandForegroundGuard> m_focus;
};

} // namespace kavindo
