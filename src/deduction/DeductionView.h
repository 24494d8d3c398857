#pragma once

#include <string_view>

namespace kavindo {

enum class MessageIcon {
    Warning,     // the exclamation mark
    Error,       // the stop sign
    Information, // the "i"
};

// What the purse deduction needs of the dialog around it. The dialog shows the
// messages in message boxes; tests record them.
class DeductionView {
public:
    virtual ~DeductionView() = default;
    // One message box; returns when the operator has closed it.
    virtual void showMessage(std::string_view text, MessageIcon icon) = 0;
    // The values of the deduction have changed: show them in the controls.
    virtual void showValues() = 0;
    // The amount to deduct has changed (what is left of a charge partly
    // debited): show it in the amount box.
    virtual void showAmount() = 0;
    // A charge left unknown by a card taken away turned out paid in full at
    // the card's next read: the dialog's work for it is done.
    virtual void deductionFinished() = 0;
};

} // namespace kavindo
