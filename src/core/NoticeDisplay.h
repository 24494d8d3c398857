#pragma once

#include <string_view>

namespace kavindo {

// The one-line strip that shows a notice for 3 seconds. The connection code and
// the card-event handler talk to it through this interface; MessageTip is the window.
class NoticeDisplay {
public:
    virtual ~NoticeDisplay() = default;
    // Shows text for 3 seconds, replacing a notice still on screen.
    virtual void showTip(std::string_view text) = 0;
    // Hides the strip at once.
    virtual void hideTip() = 0;
};

} // namespace kavindo
