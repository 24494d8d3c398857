#pragma once

#include "core/NoticeDisplay.h"

class QObject;

namespace kavindo {

// Notices from another thread, shown by the window's thread when its event
// loop comes to them; dropped once the context object is gone.
class QueuedNoticeDisplay : public NoticeDisplay {
public:
    // display lives as long as context and on its thread.
    QueuedNoticeDisplay(NoticeDisplay& display, QObject* context);

    void showTip(std::string_view text) override;
    void hideTip() override;

private:
    NoticeDisplay& m_display;
    QObject* m_context;
};

} // namespace kavindo
