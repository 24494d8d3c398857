#include "gui/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace kavindo;

namespace {

struct InfoPlacementCase {
    const char* name;
    QRect screen;
    QSize window;
    int left;
    int up;
    QPoint expected;
};

TEST(WindowPlacement, InfoWindowMovesByPercentOfTheScreen)
{
    const InfoPlacementCase cases[] = {
        {"shifted left 10% and up 20%", {0, 0, 1024, 768}, {253, 139}, 10, 20, {668, 475}},
        {"no shift: bottom-right corners meet", {0, 0, 1024, 768}, {253, 139}, 0, 0, {771, 629}},
        {"full shift: off the top-left", {0, 0, 1024, 768}, {253, 139}, 100, 100, {-253, -139}},
        {"divisions truncate", {0, 0, 1366, 768}, {253, 138}, 33, 7, {662, 576}},
        {"screen not at the origin", {1920, 0, 1280, 1024}, {253, 138}, 50, 50, {2307, 374}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InfoWindowPosition(c.screen, c.window, c.left, c.up), c.expected);
    }
}

TEST(WindowPlacement, StartAndMessageTipPositions)
{
    const QRect screen(0, 0, 1024, 768);
    EXPECT_EQ(StartPosition(screen, {253, 138}), QPoint(751, 580));
    EXPECT_EQ(MessageTipPosition(screen, {248, 18}), QPoint(776, 718));
    EXPECT_EQ(MessageTipPosition(QRect(100, 50, 800, 600), {248, 18}), QPoint(652, 600));
}

TEST(WindowPlacement, DialogUnitsScaleWithTheScreen)
{
    EXPECT_EQ(DialogUnitsToPixels({169, 92}, 96), QSize(253, 138));
    EXPECT_EQ(DialogUnitsToPixels({164, 11}, 96), QSize(246, 16));
    EXPECT_EQ(DialogUnitsToPixels({169, 92}, 144), QSize(380, 207));
}

} // namespace
