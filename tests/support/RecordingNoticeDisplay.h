#pragma once

#include "core/NoticeDisplay.h"

#include <string>
#include <vector>

namespace kavindo::test {

// Records what the message tip was asked to do: the shown texts, and "<hide>"
// for every hide.
class RecordingNoticeDisplay : public NoticeDisplay {
public:
    static constexpr const char* kHidden = "<hide>";

    void showTip(std::string_view text) override { m_events.emplace_back(text); }
    void hideTip() override { m_events.emplace_back(kHidden); }

    const std::vector<std::string>& events() const { return m_events; }
    void clear() { m_events.clear(); }

private:
    std::vector<std::string> m_events;
};

} // namespace kavindo::test
