// How the information window and the message tip are shown: the session, the
// Qt platform the program takes, XWayland and the layer shell decide it, and
// `scan --check` names it.
#include "platform/native/PopupWay.h"

#include <gtest/gtest.h>

namespace kavindo::test {
namespace {

struct PopupCase {
    const char* label;
    SessionKind session;
    const char* qtPlatform;
    bool xDisplay;
    bool layerShell;
    PopupWay expected;
    const char* reported; // part of what `scan --check` says
};

void PrintTo(const PopupCase& c, std::ostream* out)
{
    *out << c.label;
}

class PopupWayTest : public ::testing::TestWithParam<PopupCase> {};

TEST_P(PopupWayTest, ChoosesAWayThatKeepsTheFocusWhereItIs)
{
    const PopupCase& c = GetParam();
    const PopupWay way = ChoosePopupWay({c.session, c.qtPlatform, c.xDisplay, c.layerShell});
    EXPECT_EQ(way, c.expected);
    EXPECT_NE(PopupWayReport(way).find(c.reported), std::string::npos) << PopupWayReport(way);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, PopupWayTest,
    ::testing::Values(
        PopupCase{"X11Session", SessionKind::X11, nullptr, true, false, PopupWay::X11Windows, "windows: X11"},
        PopupCase{"WaylandWithXWayland", SessionKind::Wayland, nullptr, true, true, PopupWay::XWaylandWindows,
                  "past the window manager"},
        PopupCase{"QtForcedOntoXcb", SessionKind::Wayland, "xcb", true, false, PopupWay::XWaylandWindows,
                  "windows: XWayland"},
        PopupCase{"QtForcedNativeWithLayerShell", SessionKind::Wayland, "wayland", true, true,
                  PopupWay::LayerShellOverlay, "zwlr_layer_shell_v1"},
        PopupCase{"NoXWaylandWithLayerShell", SessionKind::Wayland, nullptr, false, true,
                  PopupWay::LayerShellOverlay, "layer-shell overlay"},
        PopupCase{"XcbAskedForWithoutXWayland", SessionKind::Wayland, "xcb", false, true,
                  PopupWay::LayerShellOverlay, "layer-shell overlay"},
        PopupCase{"NeitherXWaylandNorLayerShell", SessionKind::Wayland, nullptr, false, false, PopupWay::NotShown,
                  "not shown"}));

} // namespace
} // namespace kavindo::test
