// The real program on a headless sway (scripts/with-sway.sh), run once without
// XWayland and once with it (SWAY_XWAYLAND=force): a native Wayland window of
// another process has the focus, and cards laid one after another must each
// arrive there whole while the information window is shown for them, again
// and again as each card lies on the reader. Not once may the receiving window
// lose the focus to one of ours.
#include "support/ChildProcess.h"
#include "support/Eventually.h"
#include "support/TestEnvironment.h"
#include "platform/UserKeyboard.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace kavindo::test {
namespace {

struct Card {
    const char* serial;
    const char* outid;
};

constexpr Card kCards[] = {
    {"1A2B3C4D", "Kv9zY-yZ/q_7@#X"}, {"2B3C4D5E", "0Ab-1 z"}, {"3C4D5E6F", "20251216Kq7w"},
    {"4D5E6F70", "x@y.z_(1)+~"},     {"5E6F7081", "Ab-19XyZ"},
};

// The information window is shown again on each turn of the reader with the
// card still there: a few turns are a few showings.
constexpr std::size_t kTurnsWithTheCard = 3;

class ScanOnWayland : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("SWAYSOCK"), nullptr) << "run through scripts/with-sway.sh";
        std::filesystem::create_directories(m_work / "Log");
        WriteFile(m_system / "DozeVO.Ini", "[AUTOINPUT]\nAutoStartInput=1\nIDType=1\nAutoAddEnter=1\nSHOW=true\n");
        ASSERT_EQ(RunCommand({TRELMO_SIM_PATH, "reader", "--log-polls"}), 0);
        // Without a keyboard the seat gives no window the keyboard focus.
        m_user = std::make_unique<UserKeyboard>("us", false);
        ASSERT_TRUE(m_user->ready());
        m_scan = Spawn({SCAN_PATH});
        ASSERT_GT(m_scan, 0);
        ASSERT_TRUE(Eventually([&] { return readerCalls().find("RWD_Open") != std::string::npos; }));
        // With no tray to hide in, the main window stays, and takes the focus
        // when it comes: the receiver is started after it.
        ASSERT_TRUE(Eventually([&] { return windows().find("\"name\": \"Kavindo\"") != std::string::npos; }));
        m_receiver = Spawn({"env", "QT_QPA_PLATFORM=wayland", WAYLAND_KEY_RECEIVER_PATH, m_received.string()});
        ASSERT_GT(m_receiver, 0);
        ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(m_received.string() + ".ready"); }))
            << "wayland-key-receiver did not get the focus";
    }

    void TearDown() override
    {
        Stop(m_receiver);
        Stop(m_scan);
        m_user.reset();
    }

    std::string readerCalls() const
    {
        const std::filesystem::path file = m_work / "calls.txt";
        RunCommand({"bash", "-c", "\"$0\" log >\"$1\"", TRELMO_SIM_PATH, file.string()});
        return ReadFile(file);
    }

    // The compositor's windows, ours and XWayland's among them.
    std::string windows() const
    {
        const std::filesystem::path file = m_work / "tree.json";
        RunCommand({"bash", "-c", "swaymsg -t get_tree >\"$0\"", file.string()});
        return ReadFile(file);
    }

    std::size_t cardsFound() const
    {
        const std::string calls = readerCalls();
        std::size_t count = 0;
        for (std::size_t at = calls.find("FindCard 1"); at != std::string::npos; at = calls.find("FindCard 1", at + 1))
            ++count;
        return count;
    }

    std::string received() const { return ReadFile(m_received); }
    std::string focusLost() const { return ReadFile(m_received.string() + ".focus-lost"); }

    TempDir m_system;
    TempDir m_work;
    TempDir m_state;
    ScopedEnv m_systemEnv{"KAVINDO_SYSTEM_DIR", m_system.path().string()};
    ScopedEnv m_stateEnv{"TRELMO_SIM_DIR", m_state.path().string()};
    // The program chooses Qt's platform itself, as it does for the user.
    ScopedEnv m_qtPlatform{"QT_QPA_PLATFORM", std::nullopt};
    ScopedCurrentDir m_cwd{m_work.path()};
    std::filesystem::path m_received = m_work / "received.txt";
    std::unique_ptr<UserKeyboard> m_user;
    pid_t m_scan = 0;
    pid_t m_receiver = 0;
};

TEST_F(ScanOnWayland, FiveCardsArriveAndTheReceiverKeepsTheFocus)
{
    std::string expected;
    for (const Card& card : kCards) {
        ASSERT_EQ(RunCommand({TRELMO_SIM_PATH, "place", "--serial", card.serial, "--customer", "1001", "--card", "52",
                              "--outid", card.outid}),
                  0);
        expected += "<Ctrl+Shift+1>" + std::string(card.outid) + "\n";
        ASSERT_TRUE(Eventually([&] { return received().size() >= expected.size(); }))
            << received() << "\nthe program's log:\n" << ReadFile(m_work / "Log" / "ZodoREZO.log");
        const std::size_t turns = cardsFound();
        ASSERT_TRUE(Eventually([&] { return cardsFound() >= turns + kTurnsWithTheCard; }));
        EXPECT_EQ(received(), expected);
        EXPECT_EQ(focusLost(), "") << "a window took the focus while " << card.outid << " lay on the reader";
    }
}

} // namespace
} // namespace kavindo::test
