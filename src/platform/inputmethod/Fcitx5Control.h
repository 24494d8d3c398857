#pragma once

#include "platform/inputmethod/FrameworkControl.h"

namespace kavindo {

// fcitx5 through its controller on the session bus. Its calls act on the input
// context that had the focus last: the operator's application, as our windows
// never take the focus. Deactivate switches to the group's keyboard layout and
// commits an open composition as it stands (measured: "nih" arrives as typed).
class Fcitx5Control : public FrameworkControl {
public:
    std::string_view name() const override { return "fcitx5"; }
    bool answers() override;
    std::optional<std::string> composingMode(std::string& error) override;
    bool passKeys(std::string& error) override;
    bool putBack(const std::string& mode, std::string& error) override;
    void roundTrip() override;
};

} // namespace kavindo
