#pragma once

#include "platform/Clipboard.h"

#include <mutex>
#include <string>
#include <vector>

namespace kavindo {

// Records what would go on the clipboard, for tests; can be made to refuse.
class RecordingClipboard : public Clipboard {
public:
    bool setText(std::string_view text) override
    {
        std::lock_guard lock(m_mutex);
        if (m_refuse)
            return false;
        m_texts.emplace_back(text);
        return true;
    }

    void refuse(bool refuse)
    {
        std::lock_guard lock(m_mutex);
        m_refuse = refuse;
    }

    std::vector<std::string> texts() const
    {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
    bool m_refuse = false;
};

} // namespace kavindo
