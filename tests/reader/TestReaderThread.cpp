#include "ReaderFixture.h"

#include <future>
#include <mutex>
#include <optional>

namespace kavindo::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

using ReaderThreadTest = ReaderFixture;

TEST_F(ReaderThreadTest, StartsWithFreshEventsAndBeeps)
{
    ScanParams& p = m_thread.params();
    p.HoldEvent->set();
    const auto oldHold = p.HoldEvent;
    ASSERT_TRUE(StartReaderThread(m_thread));
    EXPECT_FALSE(p.StopEvent->isSet());
    EXPECT_FALSE(p.StoppedEvent->isSet());
    EXPECT_TRUE(p.PauseEvent->isSet());
    EXPECT_TRUE(p.HandledEvent->isSet());
    EXPECT_FALSE(p.HoldEvent->isSet());
    EXPECT_NE(p.HoldEvent, oldHold);
    EXPECT_FALSE(StartReaderThread(m_thread)) << "at most one reader thread";
    EXPECT_EQ(m_beeper->tones(), (std::vector<std::pair<int, int>>{{800, 350}}));
}

TEST_F(ReaderThreadTest, StopEndsTheThreadAfterItsCycleAndClosesTheReader)
{
    place(card());
    start();
    ASSERT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_SAME, 1, std::chrono::seconds(20)));
    ScanParams* const block = &m_thread.params();
    const auto stopped = block->StoppedEvent;
    EXPECT_EQ(StopReaderThread(m_thread), 1);

    EXPECT_FALSE(m_thread.running());
    EXPECT_TRUE(stopped->isSet());
    // Joined, not abandoned: no event can follow the stop, however slow the machine.
    EXPECT_EQ(&m_thread.params(), block) << "a thread that stopped in time is not abandoned";
    EXPECT_EQ(calls().back(), "RWD_Close");
    EXPECT_EQ(m_beeper->tones(), (std::vector<std::pair<int, int>>{{800, 350}, {800, 350}}));
}

TEST_F(ReaderThreadTest, StopOfAThreadThatWasNeverStartedOnlyBeeps)
{
    EXPECT_EQ(StopReaderThread(m_thread), 1);
    EXPECT_EQ(m_beeper->tones(), (std::vector<std::pair<int, int>>{{800, 350}}));
}

TEST_F(ReaderThreadTest, ThreadHungInTheReaderIsAbandonedAndKeepsItsBlock)
{
    place(card());
    trelmo::ReaderFaults faults;
    faults.logPolls = true;
    faults.hangMs = 5000;
    faults.hangCall = "FindCard";
    start();
    setFaults(faults);
    ASSERT_TRUE(Eventually([&] { return countCalls("FindCard hangs") >= 1; }));

    const auto oldStopped = m_thread.params().StoppedEvent;
    ScanParams* const oldBlock = &m_thread.params();
    const auto before = steady_clock::now();
    EXPECT_EQ(StopReaderThread(m_thread), 1);
    const auto waited = steady_clock::now() - before;

    EXPECT_GE(waited, milliseconds(2400));
    EXPECT_FALSE(m_thread.running());
    EXPECT_FALSE(oldStopped->isSet());
    EXPECT_NE(&m_thread.params(), oldBlock) << "the main window goes on with a block of its own";
    EXPECT_EQ(m_thread.params().settings.TimeSpan, 50);
    EXPECT_EQ(m_thread.params().Window, m_window);

    // The abandoned thread wakes up later, touches nothing and ends.
    faults.hangMs = 0;
    setFaults(faults);
    EXPECT_TRUE(oldStopped->wait(std::chrono::seconds(20)));
    EXPECT_EQ(m_window->count(CardEvent::CARD_EVT_READ), 0);
    EXPECT_TRUE(m_keys->events().empty());

    // And a new thread works as usual.
    start();
    EXPECT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_READ, 1, std::chrono::seconds(20)));
}

TEST_F(ReaderThreadTest, HungCallOfAGivenUpThreadLeavesTheReaderToTheNextThread)
{
    trelmo::ReaderFaults faults;
    faults.logPolls = true;
    faults.hangMs = 4000;
    faults.hangCall = "FindCard";
    setFaults(faults);
    start();
    ASSERT_TRUE(Eventually([&] { return countCalls("FindCard hangs") >= 1; }));
    const auto oldStopped = m_thread.params().StoppedEvent;
    StopReaderThread(m_thread);
    ASSERT_FALSE(oldStopped->isSet()) << "given up while the call hangs";

    faults.hangMs = 0;
    setFaults(faults);
    start();
    ASSERT_TRUE(oldStopped->wait(std::chrono::seconds(20))) << "the given-up thread wakes and ends";
    EXPECT_EQ(countCalls("RWD_Close"), 0) << "it leaves the reader to the thread that now owns it";

    place(card());
    EXPECT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_READ, 1, std::chrono::seconds(20)))
        << "the new thread keeps reading";
}

// A window whose card events wait in a queue until its own thread runs them,
// as queued calls into a GUI thread do.
class QueuedWindow : public CardEventSink {
public:
    std::optional<CardHolder> send(CardEvent, CardHolder holder) override
    {
        std::promise<void> handled;
        auto done = handled.get_future();
        {
            std::lock_guard lock(m_mutex);
            m_pending.push_back(std::move(handled));
        }
        done.wait();
        return holder;
    }
    void post(CardEvent, std::string) override {}

    // Runs on the window's thread: handles what is pending.
    void deliver(ScanParams& params)
    {
        std::vector<std::promise<void>> pending;
        {
            std::lock_guard lock(m_mutex);
            pending.swap(m_pending);
        }
        for (auto& handled : pending) {
            params.HandledEvent->set();
            handled.set_value();
            ++delivered;
        }
    }

    bool pending()
    {
        std::lock_guard lock(m_mutex);
        return !m_pending.empty();
    }

    int delivered = 0;

private:
    std::mutex m_mutex;
    std::vector<std::promise<void>> m_pending;
};

TEST_F(ReaderThreadTest, StopDeliversPendingCardEventsInsteadOfAbandoningTheThread)
{
    auto window = std::make_shared<QueuedWindow>();
    m_thread.params().Window = window;
    place(card());
    start();
    ScanParams& params = m_thread.params();
    // Play the window's thread until the card has been seen, then stop while
    // the reader thread waits in a send.
    ASSERT_TRUE(Eventually([&] {
        window->deliver(params);
        return window->delivered >= 2;
    }));
    ASSERT_TRUE(Eventually([&] { return window->pending(); }));
    ScanParams* const block = &m_thread.params();
    StopReaderThread(m_thread, [&] { window->deliver(params); });
    EXPECT_EQ(&m_thread.params(), block) << "stopped in time, not abandoned";
    EXPECT_TRUE(block->StoppedEvent->isSet());
}

TEST_F(ReaderThreadTest, NoThreadWithoutAWindow)
{
    m_thread.params().Window.reset();
    EXPECT_FALSE(StartReaderThread(m_thread));
    EXPECT_FALSE(m_thread.running());
    EXPECT_TRUE(m_beeper->tones().empty());
}

} // namespace
} // namespace kavindo::test
