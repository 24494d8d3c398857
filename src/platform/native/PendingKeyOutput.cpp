#include "platform/native/PendingKeyOutput.h"

namespace kavindo {

PendingKeyOutput::PendingKeyOutput(std::chrono::milliseconds wait)
    : m_wait(wait)
{
}

void PendingKeyOutput::provide(std::shared_ptr<KeyOutput> keys)
{
    {
        const std::lock_guard lock(m_mutex);
        m_keys = std::move(keys);
    }
    m_provided.notify_all();
}

bool PendingKeyOutput::begin(std::string& reason)
{
    std::shared_ptr<KeyOutput> keys;
    {
        std::unique_lock lock(m_mutex);
        m_provided.wait_for(lock, m_wait, [this] { return m_keys != nullptr; });
        keys = m_keys;
    }
    if (!keys) {
        reason = "正在检测键盘输出方式，请稍后再刷卡";
        return false;
    }
    return keys->begin(reason);
}

void PendingKeyOutput::send(const KeyEvent& event)
{
    if (const std::shared_ptr<KeyOutput> keys = chosen())
        keys->send(event);
}

void PendingKeyOutput::end()
{
    if (const std::shared_ptr<KeyOutput> keys = chosen())
        keys->end();
}

std::shared_ptr<KeyOutput> PendingKeyOutput::chosen() const
{
    const std::lock_guard lock(m_mutex);
    return m_keys;
}

} // namespace kavindo
