#pragma once

#include "core/CardEventSink.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kavindo {

// Records every card event instead of handling it, for tests. A handler may be
// set to play the window's part (set OutputAllowed, complete the holder it was
// sent, set HandledEvent) while the sending thread waits.
class RecordingCardEventSink : public CardEventSink {
public:
    struct Record {
        CardEvent event;
        bool posted;
        std::string notice;
    };

    std::optional<CardHolder> send(CardEvent event, CardHolder holder) override
    {
        std::function<void(CardEvent, CardHolder&)> handler;
        {
            std::lock_guard lock(m_mutex);
            handler = m_handler;
        }
        if (handler)
            handler(event, holder);
        add({event, false, {}});
        return holder;
    }

    void post(CardEvent event, std::string notice) override { add({event, true, std::move(notice)}); }

    void setHandler(std::function<void(CardEvent, CardHolder&)> handler)
    {
        std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
    }

    std::vector<Record> records() const
    {
        std::lock_guard lock(m_mutex);
        return m_records;
    }

    int count(CardEvent event) const
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const Record& record : m_records)
            n += record.event == event;
        return n;
    }

    // Waits until at least n events of this kind were recorded.
    bool waitFor(CardEvent event, int n, std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] {
            int seen = 0;
            for (const Record& record : m_records)
                seen += record.event == event;
            return seen >= n;
        });
    }

private:
    void add(Record record)
    {
        {
            std::lock_guard lock(m_mutex);
            m_records.push_back(std::move(record));
        }
        m_changed.notify_all();
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Record> m_records;
    std::function<void(CardEvent, CardHolder&)> m_handler;
};

} // namespace kavindo
