#pragma once

#include "deduction/DeductionView.h"

#include <string>
#include <utility>
#include <vector>

namespace kavindo::test {

// Records the message boxes the deduction shows, how often it asked for its
// values and its amount to be shown, and how often it was finished.
class RecordingDeductionView : public DeductionView {
public:
    using Message = std::pair<std::string, MessageIcon>;

    void showMessage(std::string_view text, MessageIcon icon) override { messages.emplace_back(text, icon); }
    void showValues() override { ++valuesShown; }
    void showAmount() override { ++amountShown; }
    void deductionFinished() override { ++deductionsFinished; }

    std::vector<Message> messages;
    int valuesShown = 0;
    int amountShown = 0;
    int deductionsFinished = 0;
};

} // namespace kavindo::test
