// The kernel keyboard's layout as the compositor has it, under a headless sway
// (scripts/with-sway.sh): the user's keyboard is switched to another layout
// and back while the key output runs, and every lookup after a change must be
// made in the new layout.
#include "platform/uinput/LayoutKeys.h"
#include "platform/wayland/SeatKeymap.h"
#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"
#include "UserKeyboard.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

namespace kavindo::test {
namespace {

// Where the seat's present layout puts the letter z.
std::uint16_t KeyOfZ(SeatKeymap& seat)
{
    const std::optional<std::string> text = seat.current();
    if (!text)
        return 0;
    std::string reason;
    const std::unique_ptr<LayoutKeys> layout = LayoutKeys::compile(*text, reason);
    if (!layout)
        return 0;
    const auto placement = layout->find('z', false);
    return placement ? placement->code : 0;
}

TEST(SeatKeymapTest, FollowsTheLayoutTheCompositorSwitchesTo)
{
    ASSERT_NE(std::getenv("SWAYSOCK"), nullptr) << "run through scripts/with-sway.sh";
    UserKeyboard user("us", false);
    ASSERT_TRUE(user.ready());
    user.tap(kEvdevKeyZ);
    SeatKeymap seat;
    ASSERT_TRUE(seat.connected());
    EXPECT_EQ(KeyOfZ(seat), KEY_Z);

    ASSERT_EQ(RunCommand({"swaymsg", "-q", "input", "type:keyboard", "xkb_layout", "de"}), 0);
    EXPECT_EQ(KeyOfZ(seat), KEY_Y) << "a layout switched while running";

    ASSERT_EQ(RunCommand({"swaymsg", "-q", "reload"}), 0);
    EXPECT_EQ(KeyOfZ(seat), KEY_Z) << "the configuration (no layout: us) reloaded while running";
}

TEST(SeatKeymapTest, WithoutACompositorNothingIsKnown)
{
    const ScopedEnv noDisplay("WAYLAND_DISPLAY", std::nullopt);
    SeatKeymap seat;
    EXPECT_FALSE(seat.connected());
    EXPECT_FALSE(seat.current());
}

} // namespace
} // namespace kavindo::test
