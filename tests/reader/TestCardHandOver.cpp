// The hand-over between the reader thread and a window thread of its own, as
// the main window does it: send blocks until the window thread has handled the
// event, post queues a notice. Run under ThreadSanitizer by scripts/test.sh.
#include "ReaderFixture.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>

namespace kavindo::test {
namespace {

// Delivers card events to a thread of its own, like a queued call into the
// GUI thread: the window's handler runs there, never on the reader thread, on
// the copy of the holder that travels with the event.
class WindowThreadSink : public CardEventSink {
public:
    using Handler = std::function<void(CardEvent, CardHolder&, const std::string&)>;

    explicit WindowThreadSink(Handler handler)
        : m_handler(std::move(handler))
        , m_thread([this] { run(); })
    {
    }

    ~WindowThreadSink() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    std::optional<CardHolder> send(CardEvent event, CardHolder holder) override
    {
        std::promise<CardHolder> handled;
        std::future<CardHolder> done = handled.get_future();
        if (!push({event, std::move(holder), {}, &handled}))
            return std::nullopt;
        return done.get();
    }

    void post(CardEvent event, std::string notice) override { push({event, {}, std::move(notice), nullptr}); }

private:
    struct Item {
        CardEvent event;
        CardHolder holder;
        std::string notice;
        std::promise<CardHolder>* handled;
    };

    bool push(Item item)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return false;
            m_items.push_back(std::move(item));
        }
        m_wake.notify_all();
        return true;
    }

    void run()
    {
        for (;;) {
            Item item;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_items.empty(); });
                if (m_items.empty())
                    return;
                item = std::move(m_items.front());
                m_items.pop_front();
            }
            m_handler(item.event, item.holder, item.notice);
            if (item.handled)
                item.handled->set_value(std::move(item.holder));
        }
    }

    Handler m_handler;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Item> m_items;
    bool m_stopping = false;
    std::thread m_thread;
};

class CardHandOverTest : public ReaderFixture {
protected:
    // Runs on the window thread.
    void windowHandles(CardEvent event, CardHolder& holder, const std::string& notice)
    {
        ScanParams& p = m_thread.params();
        if (event == CardEvent::CARD_EVT_READ) {
            // What a lookup does: read the holder, change the identifier, decide.
            std::lock_guard lock(m_seenMutex);
            m_seenNames.push_back(holder.Name);
            holder.Identifier = "id" + holder.CustomerID;
            holder.State = HolderStatus::Normal;
            p.OutputAllowed = 1;
        }
        if (event == CardEvent::CARD_EVT_NOTICE) {
            std::lock_guard lock(m_seenMutex);
            m_notices.push_back(notice);
        }
        if (event != CardEvent::CARD_EVT_NOTICE)
            p.HandledEvent->set();
    }

    std::mutex m_seenMutex;
    std::vector<std::string> m_seenNames;
    std::vector<std::string> m_notices;
};

TEST_F(CardHandOverTest, EveryCardReachesTheWindowThreadAndItsChangesAreTyped)
{
    auto window = std::make_shared<WindowThreadSink>(
        [this](CardEvent event, CardHolder& holder, const std::string& notice) { windowHandles(event, holder, notice); });
    m_thread.params().Window = window;
    start();
    for (std::int32_t customer = 1; customer <= 3; ++customer) {
        trelmo::SimCard c = card(0x100u + static_cast<std::uint32_t>(customer));
        c.customer = customer;
        c.name = "持卡人" + std::to_string(customer);
        c.ident = customer == 2 ? 1 : 0; // a notice in the middle
        place(c);
        ASSERT_TRUE(Eventually([&] { return countCalls("RWD_Beep 300") == customer; }));
    }
    StopReaderThread(m_thread);

    std::lock_guard lock(m_seenMutex);
    EXPECT_EQ(m_seenNames, (std::vector<std::string>{"持卡人1", "持卡人2", "持卡人3"}));
    EXPECT_EQ(m_notices, std::vector<std::string>{"卡不具备身份识别功能"});
    std::vector<KeyEvent> typed;
    for (const KeyEvent& event : m_keys->events())
        if (event.kind == KeyEvent::Kind::Down && event.key >= '0' && event.key <= 'Z' && event.key != '1')
            typed.push_back(event);
    EXPECT_EQ(typed, (std::vector<KeyEvent>{KeyEvent::down('I'), KeyEvent::down('D'), KeyEvent::down('I'),
                                            KeyEvent::down('D'), KeyEvent::down('2'), KeyEvent::down('I'),
                                            KeyEvent::down('D'), KeyEvent::down('3')}));
}

TEST_F(CardHandOverTest, NoticesCarryTheirOwnTextWhileTheReaderGoesOn)
{
    trelmo::ReaderFaults faults;
    faults.logPolls = true;
    faults.readError = "读卡失败";
    setFaults(faults);
    auto window = std::make_shared<WindowThreadSink>([this](CardEvent event, CardHolder& holder,
                                                            const std::string& notice) {
        // A slow window: the reader thread has long moved on to the next card by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        windowHandles(event, holder, notice);
    });
    m_thread.params().Window = window;
    place(card());
    start();
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard lock(m_seenMutex);
        return m_notices.size() >= 3;
    }));
    StopReaderThread(m_thread);
    std::lock_guard lock(m_seenMutex);
    for (const std::string& notice : m_notices)
        EXPECT_EQ(notice, "读卡失败");
}

} // namespace
} // namespace kavindo::test
