// End to end under a headless sway (scripts/with-sway.sh): cards placed with
// trelmo-sim are read by the reader thread and typed through the virtual
// keyboard into wayland-key-receiver, a native Wayland window of another
// process. The user's own keyboard is played by a second virtual keyboard with
// its layout and Caps Lock, which types one key before the card so that the
// receiver is seen to have had that layout and lock.
#include "platform/wayland/SeatKeymap.h"
#include "platform/wayland/VirtualKeyboardKeyOutput.h"
#include "platform/ReaderTyping.h"
#include "support/RecordingClipboard.h"
#include "UserKeyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kavindo::test {
namespace {

struct TypingCase {
    const char* label;
    std::int32_t idType;
    const char* serial;
    const char* outid;
    const char* name;
    const char* prefix;
    bool paste;
    const char* layout;
    bool capsLock;
    std::string expected; // what arrives: the user's key, then what the card typed
};

void PrintTo(const TypingCase& c, std::ostream* out)
{
    *out << c.label;
}

// The desktop of a typing test: the user's keyboard, the receiving window with
// the focus and one key of the user's arrived, the reader thread typing
// through the virtual keyboard.
class TypingOnSway : public ::testing::Test, protected ReaderTyping {
protected:
    void start(const char* layout, bool capsLock, const std::function<void(Settings&)>& configure)
    {
        ASSERT_NE(std::getenv("WAYLAND_DISPLAY"), nullptr) << "run through scripts/with-sway.sh";
        // First the keyboard: without one the seat gives a new window no keyboard focus.
        m_user = std::make_unique<UserKeyboard>(layout, capsLock);
        ASSERT_TRUE(m_user->ready());
        startReceiver(WAYLAND_KEY_RECEIVER_PATH);
        if (HasFatalFailure())
            return;
        m_user->tap(kEvdevKeyZ);
        ASSERT_TRUE(Eventually([&] { return received().size() == 1 && held() == "0"; })) << received();

        startReader(m_keys, [&](ScanParams& p) {
            p.ClipboardOwner = m_clipboard;
            configure(p.settings);
        });
    }

    void TearDown() override
    {
        stopTyping();
        m_user.reset();
    }

    std::string held() const { return ReadFile(m_received.string() + ".held"); }

    std::unique_ptr<UserKeyboard> m_user;
    std::shared_ptr<VirtualKeyboardKeyOutput> m_keys = std::make_shared<VirtualKeyboardKeyOutput>();
    std::shared_ptr<RecordingClipboard> m_clipboard = std::make_shared<RecordingClipboard>();
};

class VirtualKeyboardTypingTest : public TypingOnSway, public ::testing::WithParamInterface<TypingCase> {
protected:
    void SetUp() override
    {
        const TypingCase& c = GetParam();
        start(c.layout, c.capsLock, [&](Settings& settings) {
            settings.IDType = c.idType;
            settings.UseHook = c.paste;
            if (c.prefix) {
                settings.AutoAddPreSign = true;
                std::snprintf(settings.PreSign, sizeof settings.PreSign, "%s", c.prefix);
            }
        });
    }
};

TEST_P(VirtualKeyboardTypingTest, PlacedCardArrivesInTheFocusedWaylandWindow)
{
    const TypingCase& c = GetParam();
    ASSERT_EQ(RunCommand({TRELMO_SIM_PATH, "place", "--serial", c.serial, "--customer", "1001", "--card", "52",
                          "--outid", c.outid, "--name", c.name}),
              0);
    EXPECT_TRUE(Eventually([&] { return received().size() >= c.expected.size(); })) << received();
    // The card stays on the reader: nothing more may arrive, no key may repeat.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(received(), c.expected);
    EXPECT_EQ(held(), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Identifiers, VirtualKeyboardTypingTest,
    ::testing::Values(
        TypingCase{"PrefixCapitalsLowerCaseMinusSpace", 1, "1A2B3C4D", "Ab-1 z", "", "No-1", false, "us", false,
                   "z<Ctrl+Shift+1>No1Ab-1 z\n"},
        TypingCase{"CapsLockOn", 1, "1A2B3C4D", "Ab-1 z", "", nullptr, false, "us", true,
                   "Z<Ctrl+Shift+1>Ab-1 z\n"},
        TypingCase{"GermanLayout", 1, "1A2B3C4D", "Yz-1/#", "", nullptr, false, "de", false,
                   "y<Ctrl+Shift+1>Yz-1/#\n"},
        TypingCase{"GermanLayoutCapsLockOn", 1, "1A2B3C4D", "x@y.z_(1)+~", "", nullptr, false, "de", true,
                   "Y<Ctrl+Shift+1>x@y.z_(1)+~\n"},
        TypingCase{"ChineseName", 7, "1A2B3C4D", "", "张三丰", nullptr, false, "us", false,
                   "z<Ctrl+Shift+1>张三丰\n"},
        TypingCase{"PasteMode", 1, "1A2B3C4D", "Ab-1", "", nullptr, true, "us", false,
                   "z<Ctrl+V>\n"}));

} // namespace
} // namespace kavindo::test

namespace kavindo::test {
namespace {

// The compositor gives every keyboard of the seat its configured keymap again
// when the user switches layout or its settings are reloaded, the virtual
// keyboard's included: whether the user's keyboard typed after the change
// (the seat then went back to ours only at the next card) or ours was the
// last to type (the seat announced ours replaced).
struct DesktopChange {
    const char* label;
    std::vector<std::string> swaymsg;
    const char* userKeyAfter; // what the user's z key gives once the change is made; null: the user types nothing
};

void PrintTo(const DesktopChange& c, std::ostream* out)
{
    *out << c.label;
}

class KeymapReplacedTest : public TypingOnSway, public ::testing::WithParamInterface<DesktopChange> {
protected:
    void SetUp() override
    {
        start("us", false, [](Settings& settings) { settings.IDType = 1; });
    }

    // Each card another, so that the reader takes it for a new one.
    void typeCard(const char* serial, const char* outid)
    {
        const std::string before = received();
        ASSERT_EQ(RunCommand({TRELMO_SIM_PATH, "place", "--serial", serial, "--customer", "1001", "--card", "52",
                              "--outid", outid}),
                  0);
        const std::string expected = before + "<Ctrl+Shift+1>" + outid + "\n";
        EXPECT_TRUE(Eventually([&] { return received().size() >= expected.size() && held() == "0"; })) << received();
        EXPECT_EQ(received(), expected);
    }
};

TEST_P(KeymapReplacedTest, IdentifiersAfterTheChangeArriveUnchanged)
{
    typeCard("1A2B3C4D", "Kv9zY-yZ/q_7@#X");
    SeatKeymap seat;
    const std::optional<std::string> keymapBefore = seat.current();
    std::vector<std::string> command{"swaymsg", "-q"};
    command.insert(command.end(), GetParam().swaymsg.begin(), GetParam().swaymsg.end());
    // swaymsg gives up waiting for sway's answer after three seconds, which a
    // reload on a loaded machine can take; the change is made all the same, and
    // what counts is that it was: the replaced keymap announced shows it has
    // been made before the next card.
    RunCommand(command);
    ASSERT_TRUE(Eventually([&] { return seat.current() != keymapBefore; }));
    if (GetParam().userKeyAfter) {
        const std::string before = received();
        m_user->tap(kEvdevKeyZ);
        ASSERT_TRUE(Eventually([&] { return received().size() > before.size(); }));
        ASSERT_EQ(received(), before + GetParam().userKeyAfter);
    }
    typeCard("2B3C4D5E", "Kv9zY-yZ/q_7@#X");
    typeCard("3C4D5E6F", "0Ab-1 z");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeymapReplacedTest,
    ::testing::Values(DesktopChange{"LayoutSwitched", {"input", "type:keyboard", "xkb_layout", "de"}, "y"},
                      DesktopChange{"ConfigReloaded", {"reload"}, "z"},
                      DesktopChange{"LayoutSwitchedAfterOurCard", {"input", "type:keyboard", "xkb_layout", "de"}, nullptr},
                      DesktopChange{"ConfigReloadedAfterOurCard", {"reload"}, nullptr}));

} // namespace
} // namespace kavindo::test
