// On Wayland the focus cannot be handed back: while one of the program's own
// windows is active, the keys are refused with a reason instead of typed into it.
#include "platform/wayland/FocusCheckedKeyOutput.h"
#include "platform/wayland/WaylandForegroundGuard.h"
#include "support/ChildProcess.h"
#include "support/Eventually.h"
#include "support/RecordingKeyOutput.h"

#include <QGuiApplication>
#include <QRasterWindow>

#include <gtest/gtest.h>

namespace kavindo::test {
namespace {

void ProcessEvents()
{
    QCoreApplication::processEvents();
}

TEST(FocusCheckedKeyOutput, RefusesWhileOurWindowIsActiveAndTypesOnceItIsNot)
{
    auto guard = std::make_shared<WaylandForegroundGuard>();
    auto recording = std::make_shared<RecordingKeyOutput>();
    FocusCheckedKeyOutput keys(recording, guard);
    std::string reason;
    ASSERT_TRUE(keys.begin(reason)) << "no window of ours yet: " << reason;
    keys.send(KeyEvent::typed(U'A'));
    keys.end();

    {
        QRasterWindow ours;
        ours.show();
        ours.requestActivate();
        ASSERT_TRUE(Eventually([&] { return guard->ownWindowActive(); }, std::chrono::seconds(30), ProcessEvents));
        EXPECT_FALSE(keys.begin(reason));
        EXPECT_EQ(reason, "本程序的窗口正在使用键盘，请先切换到要输入的程序");
    }
    // Every card event brings the state up to date on the window's thread before the typing.
    ASSERT_TRUE(Eventually([&] { return !guard->ownWindowActive(); }, std::chrono::seconds(30), [&] {
        ProcessEvents();
        guard->keepFocusAway();
    }));
    reason.clear();
    EXPECT_TRUE(keys.begin(reason)) << reason;
    keys.end();
    EXPECT_EQ(recording->sequences(), 2);
    EXPECT_EQ(recording->ends(), 2);
}

} // namespace
} // namespace kavindo::test
