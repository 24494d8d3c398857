#include "platform/wayland/FocusCheckedKeyOutput.h"

#include "platform/wayland/WaylandForegroundGuard.h"

namespace kavindo {

FocusCheckedKeyOutput::FocusCheckedKeyOutput(std::shared_ptr<KeyOutput> keys,
                                             std::shared_ptr<const WaylandForegroundGuard> focus)
    : m_keys(std::move(keys))
    , m_focus(std::move(focus))
{
}

bool FocusCheckedKeyOutput::begin(std::string& reason)
{
    if (m_focus->ownWindowActive()) {
        reason = "本程序的窗口正在使用键盘，请先切换到要输入的程序";
        return false;
    }
    return m_keys->begin(reason);
}

void FocusCheckedKeyOutput::send(const KeyEvent& event)
{
    m_keys->send(event);
}

void FocusCheckedKeyOutput::end()
{
    m_keys->end();
}

} // namespace kavindo
