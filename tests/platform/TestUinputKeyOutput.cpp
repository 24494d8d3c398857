#include "platform/uinput/LayoutKeys.h"
#include "platform/uinput/UinputKeyOutput.h"

#include "support/Eventually.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <utility>
#include <vector>

namespace kavindo::test {
namespace {

using Placement = LayoutKeys::Placement;

struct PlacementCase {
    const char* label;
    const char* layout;
    std::uint32_t keysym;
    bool capsLock;
    std::optional<Placement> expected;
};

void PrintTo(const PlacementCase& c, std::ostream* out)
{
    *out << c.label;
}

class LayoutKeysTest : public ::testing::TestWithParam<PlacementCase> {};

// The key and the shifts that give a keysym, in real layouts as xkbcommon
// compiles them, with Caps Lock off and on.
TEST_P(LayoutKeysTest, FindsTheKeyAndItsShifts)
{
    const PlacementCase& c = GetParam();
    std::string reason;
    const auto layout = LayoutKeys::compile({"evdev", "pc105", c.layout, "", ""}, reason);
    ASSERT_TRUE(layout) << reason;
    EXPECT_EQ(layout->find(c.keysym, c.capsLock), c.expected);
}

constexpr std::uint32_t kEuro = 0x20AC;
constexpr std::uint32_t kKeypadMinus = 0xFFAD;
constexpr std::uint32_t kReturn = 0xFF0D;
constexpr std::uint32_t kChineseZhang = 0x1005F20;

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutKeysTest,
    ::testing::Values(
        PlacementCase{"UsSmallLetter", "us", 'a', false, Placement{KEY_A, false, false}},
        PlacementCase{"UsCapital", "us", 'A', false, Placement{KEY_A, true, false}},
        PlacementCase{"UsCapitalCapsLock", "us", 'A', true, Placement{KEY_A, false, false}},
        PlacementCase{"UsSmallLetterCapsLock", "us", 'a', true, Placement{KEY_A, true, false}},
        PlacementCase{"UsDigitCapsLock", "us", '1', true, Placement{KEY_1, false, false}},
        PlacementCase{"UsAt", "us", '@', false, Placement{KEY_2, true, false}},
        PlacementCase{"UsKeypadMinus", "us", kKeypadMinus, false, Placement{KEY_KPMINUS, false, false}},
        PlacementCase{"UsReturn", "us", kReturn, false, Placement{KEY_ENTER, false, false}},
        // Only on a key beyond the 255 keycodes programs under XWayland know.
        PlacementCase{"UsWithoutEuro", "us", kEuro, false, std::nullopt},
        PlacementCase{"GermanZ", "de", 'z', false, Placement{KEY_Y, false, false}},
        PlacementCase{"GermanCapitalY", "de", 'Y', false, Placement{KEY_Z, true, false}},
        PlacementCase{"GermanSlash", "de", '/', false, Placement{KEY_7, true, false}},
        PlacementCase{"GermanHash", "de", '#', false, Placement{KEY_BACKSLASH, false, false}},
        PlacementCase{"GermanAtThroughAltGr", "de", '@', false, Placement{KEY_Q, false, true}},
        PlacementCase{"GermanEuroThroughAltGr", "de", kEuro, false, Placement{KEY_E, false, true}},
        PlacementCase{"GermanUmlautCapsLock", "de", 0xE4, true, Placement{KEY_APOSTROPHE, true, false}},
        // Caps Lock gives the capital sharp s on that key, and Shift the question mark.
        PlacementCase{"GermanSharpSOutOfReachOfCapsLock", "de", 0xDF, true, std::nullopt},
        PlacementCase{"ChineseInNoLayout", "us", kChineseZhang, false, std::nullopt}));

TEST(LayoutKeysTest, UnknownLayoutIsAReason)
{
    std::string reason;
    EXPECT_FALSE(LayoutKeys::compile({"evdev", "pc105", "no-such-layout", "", ""}, reason));
    EXPECT_EQ(reason, "无法编译键盘布局 no-such-layout");
}

// Without XKB_DEFAULT_LAYOUT the system's keyboard settings name the layout.
TEST(SessionLayoutNamesTest, ReadsTheSystemKeyboardSettings)
{
    ScopedEnv layout("XKB_DEFAULT_LAYOUT", std::nullopt);
    TempDir folder;
    std::ofstream(folder / "keyboard") << "# KEYBOARD CONFIGURATION FILE\n"
                                          "XKBMODEL=\"pc105\"\nXKBLAYOUT=\"de\"\nXKBVARIANT='nodeadkeys'\n"
                                          "XKBOPTIONS=\"\"\nBACKSPACE=\"guess\"\n";
    const LayoutNames names = SessionLayoutNames((folder / "keyboard").string());
    EXPECT_EQ(names.model, "pc105");
    EXPECT_EQ(names.layout, "de");
    EXPECT_EQ(names.variant, "nodeadkeys");
    EXPECT_EQ(names.options, "");

    ScopedEnv chosen("XKB_DEFAULT_LAYOUT", "fr");
    EXPECT_EQ(SessionLayoutNames((folder / "keyboard").string()).layout, "") << "xkbcommon reads the variables";
}

TEST(UinputKeyOutputTest, MissingDeviceIsAReason)
{
    TempDir folder;
    const std::string path = (folder / "uinput").string();
    EXPECT_FALSE(UinputKeyOutput::writable(path));
    UinputKeyOutput keys(path, {"evdev", "pc105", "us", "", ""});
    std::string reason;
    EXPECT_FALSE(keys.begin(reason));
    EXPECT_EQ(reason, "无法打开 " + path + ": No such file or directory");
    keys.send(KeyEvent::down('A'));
    keys.end();
}

// The event node the kernel made for our virtual keyboard, by its name.
std::string KeyboardNode()
{
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/input")) {
        const std::string name = entry.path().filename();
        if (name.rfind("event", 0) == 0 && ReadFile(entry.path() / "device" / "name") == "kavindo keyboard\n")
            return "/dev/input/" + name;
    }
    return {};
}

// Where the kernel lets us make a keyboard: what it sends, read back from
// its event node, is the keys of the layout, each press with its release.
TEST(UinputKeyOutputTest, TypesThroughAKernelKeyboard)
{
    if (!UinputKeyOutput::writable())
        GTEST_SKIP() << "/dev/uinput is missing or not writable here (a container without input devices)";
    UinputKeyOutput keys("/dev/uinput", {"evdev", "pc105", "us", "", ""});
    std::string reason;
    ASSERT_TRUE(keys.begin(reason)) << reason;
    std::string node;
    ASSERT_TRUE(Eventually([&] { return !(node = KeyboardNode()).empty() && ::access(node.c_str(), R_OK) == 0; }));
    const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0) << node;

    keys.send(KeyEvent::down(VirtualKey::Shift));
    keys.send(KeyEvent::down('A'));
    keys.send(KeyEvent::up('A'));
    keys.send(KeyEvent::up(VirtualKey::Shift));
    keys.send(KeyEvent::typed(U'@'));
    keys.end();

    const std::vector<std::pair<int, int>> expected = {{KEY_LEFTSHIFT, 1}, {KEY_A, 1}, {KEY_A, 0}, {KEY_LEFTSHIFT, 0},
                                                       {KEY_LEFTSHIFT, 1}, {KEY_2, 1}, {KEY_2, 0}, {KEY_LEFTSHIFT, 0}};
    std::vector<std::pair<int, int>> received;
    EXPECT_TRUE(Eventually([&] {
        input_event event{};
        while (::read(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event))
            if (event.type == EV_KEY)
                received.emplace_back(event.code, event.value);
        return received.size() >= expected.size();
    }));
    ::close(fd);
    EXPECT_EQ(received, expected);
}

} // namespace
} // namespace kavindo::test
