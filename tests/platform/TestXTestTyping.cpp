// End to end under an X server (scripts/with-xvfb.sh): cards placed with
// trelmo-sim are read by the reader thread and typed through XTest into
// key-receiver, another process that holds the focus.
#include "platform/x11/XTestKeyOutput.h"
#include "platform/ReaderTyping.h"
#include "support/NoKeyDown.h"

#include <X11/Xlib.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace kavindo::test {
namespace {

// key-receiver writes the keys as it reads them: once it has answered a
// message sent now, every key the server had before is in its file.
bool ReceiverCaughtUp(const std::filesystem::path& output)
{
    static long round = 0;
    const long thisRound = ++round;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = std::stoul(ReadFile(output.string() + ".ready"));
    message.xclient.message_type = XInternAtom(display, "KEY_RECEIVER_SYNC", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = thisRound;
    XSendEvent(display, message.xclient.window, False, NoEventMask, &message);
    XCloseDisplay(display);
    return Eventually([&] { return ReadFile(output.string() + ".synced") == std::to_string(thisRound); });
}

struct TypingCase {
    const char* label;
    std::int32_t idType;
    const char* serial;
    const char* outid;
    const char* name;
    const char* prefix;
    bool capsLock;
    const char* layout;
    std::string expected; // what arrives, after the Ctrl+Shift+1 chord
};

void PrintTo(const TypingCase& c, std::ostream* out)
{
    *out << c.label;
}

class XTestTypingTest : public ::testing::TestWithParam<TypingCase>, protected ReaderTyping {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through scripts/with-xvfb.sh";
        const TypingCase& c = GetParam();
        if (c.layout) {
            ASSERT_EQ(RunCommand({"/usr/bin/setxkbmap", c.layout}), 0);
        }
        if (c.capsLock)
            startReceiver(KEY_RECEIVER_PATH, {"--caps-lock"});
        else
            startReceiver(KEY_RECEIVER_PATH);
        if (HasFatalFailure())
            return;
        startReader(std::make_shared<XTestKeyOutput>(), [&](ScanParams& p) {
            p.settings.IDType = c.idType;
            if (c.prefix) {
                p.settings.AutoAddPreSign = true;
                std::snprintf(p.settings.PreSign, sizeof p.settings.PreSign, "%s", c.prefix);
            }
        });
    }

    void TearDown() override
    {
        stopTyping();
        if (GetParam().layout)
            RunCommand({"/usr/bin/setxkbmap", "us"});
    }
};

TEST_P(XTestTypingTest, PlacedCardArrivesInTheFocusedWindow)
{
    const TypingCase& c = GetParam();
    ASSERT_EQ(RunCommand({TRELMO_SIM_PATH, "place", "--serial", c.serial, "--customer", "1001", "--card", "52", "--outid",
                   c.outid, "--name", c.name}),
              0);
    const std::string expected = "<Ctrl+Shift+1>" + c.expected + "\n";
    EXPECT_TRUE(Eventually([&] { return received().size() >= expected.size(); })) << received();
    // The card stays on the reader: through two more cycles nothing more may
    // arrive, and no key may repeat.
    const int cyclesSoFar = m_window->count(CardEvent::CARD_EVT_SAME);
    ASSERT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_SAME, cyclesSoFar + 2, kStateWait));
    ASSERT_TRUE(ReceiverCaughtUp(m_received));
    EXPECT_EQ(received(), expected);
    EXPECT_TRUE(NoKeyDown());
}

INSTANTIATE_TEST_SUITE_P(
    Identifiers, XTestTypingTest,
    ::testing::Values(
        TypingCase{"PrefixCapitalsLowerCaseMinusSpace", 1, "1A2B3C4D", "Ab-1 z", "", "No-1", false, nullptr,
                   "No1Ab-1 z"},
        TypingCase{"CapsLockChangesNothing", 1, "1A2B3C4D", "Ab-1 z", "", nullptr, true, nullptr, "Ab-1 z"},
        TypingCase{"OtherLayout", 1, "1A2B3C4D", "Yz-1/#", "", nullptr, false, "de", "Yz-1/#"},
        TypingCase{"ChineseName", 7, "1A2B3C4D", "", "张三丰", nullptr, false, nullptr, "张三丰"},
        TypingCase{"PunctuationAsItself", 1, "1A2B3C4D", "x@y.z_(1)+~", "", nullptr, false, nullptr, "x@y.z_(1)+~"},
        TypingCase{"SignedSerial", 5, "80000001", "", "", nullptr, false, nullptr, "-2147483647"},
        TypingCase{"HexSerial", 6, "00ABCDEF", "", "", nullptr, false, nullptr, "00ABCDEF"}));

// Run against a server started without the XTest extension.
TEST(XTestMissingTest, OutputFailsWithAReasonAndTheReaderGoesOn)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int opcode = 0;
    int event = 0;
    int error = 0;
    const bool hasXTest = XQueryExtension(display, "XTEST", &opcode, &event, &error);
    XCloseDisplay(display);
    ASSERT_FALSE(hasXTest) << "this test needs a server without XTest";

    XTestKeyOutput keys;
    std::string reason;
    EXPECT_FALSE(keys.begin(reason));
    EXPECT_EQ(reason, "X服务器不支持XTest扩展");
}

} // namespace
} // namespace kavindo::test
