// The key output chosen at start-up while the desktop portal hangs: a process
// owns the portal's name on a private session bus and never answers. The
// window's thread keeps turning through the whole probe, and a card laid
// before the choice is typed once the choice is made.
#include "platform/native/PendingKeyOutput.h"
#include "program/KeyOutputChoosing.h"
#include "support/ChildProcess.h"
#include "support/EventLoopWatch.h"
#include "support/EventuallyHandlingEvents.h"
#include "support/RecordingKeyOutput.h"
#include "support/TestEnvironment.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <future>

using namespace kavindo;
using namespace kavindo::test;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kLongestStall{200};

// A card's identifier typed on a thread of its own, as the reader types it.
std::future<std::string> TypeOnReaderThread(std::shared_ptr<KeyOutput> keys)
{
    return std::async(std::launch::async, [keys] {
        std::string reason;
        if (!keys->begin(reason))
            return reason;
        keys->send(KeyEvent::typed(U'7'));
        keys->end();
        return std::string("typed");
    });
}

class SilentPortal : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_portal = Spawn({"/usr/bin/python3", KAVINDO_SILENT_PORTAL, report().string()});
        ASSERT_GT(m_portal, 0);
        ASSERT_TRUE(EventuallyHandlingEvents([&] { return reported("owned"); }));
    }
    void TearDown() override { Stop(m_portal); }

    std::filesystem::path report() const { return m_dir / "portal.txt"; }
    bool reported(const std::string& line) const
    {
        return std::filesystem::exists(report()) && ReadFile(report()).find(line) != std::string::npos;
    }

    TempDir m_dir;
    // The portal is only asked on a Wayland session; our windows stay on X.
    ScopedEnv m_session{"XDG_SESSION_TYPE", "wayland"};
    ScopedEnv m_wayland{"WAYLAND_DISPLAY", std::nullopt};
    pid_t m_portal = 0;
};

TEST_F(SilentPortal, HoldsNeitherTheWindowNorACardLaidMeanwhile)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));

    EventLoopWatch watch;
    const auto keys = std::make_shared<PendingKeyOutput>(60s);
    const auto recording = std::make_shared<RecordingKeyOutput>();
    std::optional<KeyOutputChoice> chosen;
    const KeyOutputChoosing choosing("auto", [&](const KeyOutputChoice& choice) {
        chosen = choice;
        keys->provide(recording);
    });
    std::future<std::string> typed = TypeOnReaderThread(keys);

    ASSERT_TRUE(EventuallyHandlingEvents([&] { return reported("call org.freedesktop.DBus.Properties.Get"); }));
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return chosen.has_value(); }));
    EXPECT_LT(watch.longestStall(), kLongestStall) << "the window's thread turned through the whole probe";

    // The probe gave up on the portal and the choice went on without it.
    EXPECT_NE(chosen->backend, KeyOutputBackend::Portal);
    EXPECT_NE(KeyOutputChoiceReport(*chosen).find("passed over portal: not available: the desktop portal offers no "
                                                  "RemoteDesktop interface (org.freedesktop.DBus.Error.NoReply)"),
              std::string::npos)
        << KeyOutputChoiceReport(*chosen);

    ASSERT_EQ(typed.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(typed.get(), "typed");
    EXPECT_EQ(recording->events(), std::vector<KeyEvent>{KeyEvent::typed(U'7')});
}

TEST(PendingKeyOutput, CardLaidWhenNoChoiceComesIsRefusedWithAReason)
{
    const auto keys = std::make_shared<PendingKeyOutput>(50ms);
    EXPECT_EQ(TypeOnReaderThread(keys).get(), "正在检测键盘输出方式，请稍后再刷卡");
    keys->end(); // the program's end before any choice: nothing to lift
}

} // namespace
