#pragma once

namespace kavindo {

// Keeps the keyboard focus with the application the user works in, so that an
// identifier typed for a card never lands in one of the program's own windows.
class ForegroundGuard {
public:
    virtual ~ForegroundGuard() = default;

    // When one of our windows holds the focus, or none does, hands it back to
    // the application that had it last, or to the desktop when there was none.
    virtual void keepFocusAway() = 0;
};

} // namespace kavindo
