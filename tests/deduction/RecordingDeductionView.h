#pragma once

#include "deduction/DeductionView.h"

#include <string>
#include <utility>
#include <vector>

namespace kavindo::test {

// Records the message boxes the deduction shows, and how often it asked for
// its values and its amount to be shown.
class RecordingDeductionView : public DeductionView {
public:
    using Message = std::pair<std::string, MessageIcon>;

    void showMessage(std::string_view text, MessageIcon icon) override { messages.emplace_back(text, icon); }
    void showValues() override { ++valuesShown; }
    void showAmount() override { ++amountShown; }

    std::vector<Message> messages;
    int valuesShown = 0;
    int amountShown = 0;
};

} // namespace kavindo::test
