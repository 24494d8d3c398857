#include "app/UiCardEventSink.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <memory>
#include <vector>

namespace kavindo {
namespace {

// The dialog's hold must reach the main window at once when sent, and only
// from the event loop when posted: the dialog posts first and sends second.
TEST(UiCardEventSink, SentEventsRunAtOncePostedOnesFromTheEventLoop)
{
    QObject window;
    std::vector<int> handled;
    UiCardEventSink sink(&window, [&](int code, CardHolder&, const std::string*) { handled.push_back(code); });
    sink.post(CardEvent::CARD_EVT_HOLD, {});
    EXPECT_TRUE(sink.send(CardEvent::CARD_EVT_RELEASE, {}));
    EXPECT_EQ(handled, std::vector<int>{6});
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, (std::vector<int>{6, 5}));
}

TEST(UiCardEventSink, PostedEventIsDroppedWithTheWindow)
{
    auto window = std::make_unique<QObject>();
    int handled = 0;
    UiCardEventSink sink(window.get(), [&](int, CardHolder&, const std::string*) { ++handled; });
    sink.post(CardEvent::CARD_EVT_HOLD, {});
    window.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0);
}

} // namespace
} // namespace kavindo
