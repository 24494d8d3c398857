#include "platform/ManualResetEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kavindo {
namespace {

using std::chrono::milliseconds;

TEST(ManualResetEventTest, StaysSetForEveryWaiterUntilReset)
{
    ManualResetEvent event(false);
    EXPECT_FALSE(event.wait(milliseconds(1)));
    event.set();
    EXPECT_TRUE(event.wait(milliseconds(0)));
    EXPECT_TRUE(event.wait(milliseconds(0)));
    event.reset();
    EXPECT_FALSE(event.isSet());
    EXPECT_TRUE(ManualResetEvent(true).isSet());
}

TEST(ManualResetEventTest, SetWakesAllWaitingThreads)
{
    ManualResetEvent event;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (event.wait(std::chrono::seconds(30)))
                ++woken;
        });
    event.set();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken, 4);
}

} // namespace
} // namespace kavindo
