// The choice of the key output: session kind and what the desktop offers,
// with the KeyOutput setting, decide the backend, its fallbacks and what
// `scan --check` says about the others.
#include "platform/native/KeyOutputChoice.h"

#include <gtest/gtest.h>

namespace kavindo::test {
namespace {

using B = KeyOutputBackend;

struct ChoiceCase {
    const char* label;
    SessionKind session;
    const char* available; // letters of the available backends: p, v, u, x
    const char* setting;
    B expected;
    std::vector<B> fallbacks;
    std::vector<std::pair<B, const char*>> passedOver; // a backend and part of its reason
};

void PrintTo(const ChoiceCase& c, std::ostream* out)
{
    *out << c.label;
}

KeyOutputFacts Facts(SessionKind session, std::string_view available)
{
    KeyOutputFacts facts;
    facts.session = session;
    const char letters[] = {'p', 'v', 'u', 'x'};
    for (std::size_t i = 0; i < kAllKeyOutputBackends.size(); ++i) {
        const bool on = available.find(letters[i]) != std::string_view::npos;
        facts.probes[i] = {on, on ? std::string("found ") + letters[i] : std::string("no ") + letters[i]};
    }
    return facts;
}

class KeyOutputChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(KeyOutputChoiceTest, ChoosesInOrderAndSaysWhyTheOthersWerePassedOver)
{
    const ChoiceCase& c = GetParam();
    const KeyOutputChoice choice = ChooseKeyOutput(Facts(c.session, c.available), c.setting);
    EXPECT_EQ(KeyOutputBackendName(choice.backend), KeyOutputBackendName(c.expected));
    EXPECT_EQ(choice.fallbacks, c.fallbacks);
    // Every backend but the chosen one is accounted for, once.
    ASSERT_EQ(choice.passedOver.size(), kAllKeyOutputBackends.size() - 1);
    for (const auto& [backend, reason] : c.passedOver) {
        const auto it = std::find_if(choice.passedOver.begin(), choice.passedOver.end(),
                                     [&](const PassedOver& p) { return p.backend == backend; });
        ASSERT_NE(it, choice.passedOver.end()) << KeyOutputBackendName(backend);
        EXPECT_NE(it->reason.find(reason), std::string::npos) << it->reason;
    }
    const std::string report = KeyOutputChoiceReport(choice);
    EXPECT_TRUE(report.starts_with("key output: " + std::string(KeyOutputBackendName(c.expected)) + " ("))
        << report;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyOutputChoiceTest,
    ::testing::Values(
        ChoiceCase{"WaylandEverythingTakesThePortal", SessionKind::Wayland, "pvux", "auto", B::Portal,
                   {B::VirtualKeyboard, B::Uinput, B::XTest},
                   {{B::VirtualKeyboard, "available, but portal comes first"}}},
        ChoiceCase{"WaylandWithoutPortalTakesTheVirtualKeyboard", SessionKind::Wayland, "vux", "auto",
                   B::VirtualKeyboard, {B::Uinput, B::XTest}, {{B::Portal, "not available: no p"}}},
        ChoiceCase{"WaylandOnlyUinputAndXWayland", SessionKind::Wayland, "ux", "auto", B::Uinput, {B::XTest},
                   {{B::Portal, "no p"}, {B::VirtualKeyboard, "no v"}, {B::XTest, "uinput comes first"}}},
        ChoiceCase{"WaylandOnlyXWayland", SessionKind::Wayland, "x", "auto", B::XTest, {},
                   {{B::Uinput, "not available: no u"}}},
        ChoiceCase{"WaylandNothingKeepsXTestToSayWhy", SessionKind::Wayland, "", "auto", B::XTest, {},
                   {{B::Portal, "no p"}}},
        ChoiceCase{"X11TakesXTestEvenBesideOthers", SessionKind::X11, "pvux", "auto", B::XTest, {},
                   {{B::Portal, "not used on an X11 session"}, {B::Uinput, "not used on an X11 session"}}},
        ChoiceCase{"X11WithoutXTestStillXTest", SessionKind::X11, "u", "auto", B::XTest, {},
                   {{B::Uinput, "not used on an X11 session"}}},
        ChoiceCase{"NoSessionTakesWhatWorks", SessionKind::Unknown, "u", "auto", B::Uinput, {},
                   {{B::XTest, "no x"}}},
        ChoiceCase{"ForcedAvailable", SessionKind::Wayland, "pvux", "uinput", B::Uinput, {},
                   {{B::Portal, "the setting KeyOutput forces uinput"}}},
        ChoiceCase{"ForcedUnavailableIsKept", SessionKind::Wayland, "x", "virtual-keyboard", B::VirtualKeyboard,
                   {}, {{B::XTest, "forces virtual-keyboard"}}},
        ChoiceCase{"ForcedXTestOnWayland", SessionKind::Wayland, "pvx", "xtest", B::XTest, {},
                   {{B::Portal, "forces xtest"}}},
        ChoiceCase{"ForcedPortalOnX11", SessionKind::X11, "px", "portal", B::Portal, {}, {}},
        ChoiceCase{"UnknownSettingIsAuto", SessionKind::Wayland, "vx", "keyboard", B::VirtualKeyboard,
                   {B::XTest}, {{B::XTest, "available, but virtual-keyboard comes first"}}}));

TEST(KeyOutputChoiceWhy, NamesTheFactsAndTheSetting)
{
    const KeyOutputChoice automatic = ChooseKeyOutput(Facts(SessionKind::Wayland, "vx"), "auto");
    EXPECT_EQ(automatic.why, "found v");
    const KeyOutputChoice forced = ChooseKeyOutput(Facts(SessionKind::Wayland, "x"), "portal");
    EXPECT_EQ(forced.why, "forced by the setting KeyOutput=portal, although not available: no p");
    const KeyOutputChoice nothing = ChooseKeyOutput(Facts(SessionKind::Wayland, ""), "auto");
    EXPECT_EQ(nothing.why, "nothing is available; not available: no x");
    const KeyOutputChoice unknown = ChooseKeyOutput(Facts(SessionKind::X11, "x"), "Portal!");
    EXPECT_NE(unknown.why.find("KeyOutput=Portal! is none of"), std::string::npos) << unknown.why;
}

struct SessionCase {
    const char* label;
    const char* xdgSessionType;
    const char* waylandDisplay;
    const char* display;
    SessionKind expected;
};

void PrintTo(const SessionCase& c, std::ostream* out)
{
    *out << c.label;
}

class SessionKindTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SessionKindTest, FromTheEnvironment)
{
    const SessionCase& c = GetParam();
    EXPECT_EQ(SessionKindOf(c.xdgSessionType, c.waylandDisplay, c.display), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionKindTest,
    ::testing::Values(SessionCase{"LoginManagerSaysWayland", "wayland", "wayland-0", ":0", SessionKind::Wayland},
                      SessionCase{"LoginManagerSaysX11", "x11", nullptr, ":0", SessionKind::X11},
                      SessionCase{"X11SessionWithANestedCompositor", "x11", "wayland-1", ":0", SessionKind::X11},
                      SessionCase{"TtyWithASocketIsWayland", "tty", "wayland-1", ":1", SessionKind::Wayland},
                      SessionCase{"NoWordOnlyDisplay", nullptr, nullptr, ":5", SessionKind::X11},
                      SessionCase{"EmptyValuesCountAsUnset", "", "", "", SessionKind::Unknown},
                      SessionCase{"Nothing", nullptr, nullptr, nullptr, SessionKind::Unknown}));

} // namespace
} // namespace kavindo::test
