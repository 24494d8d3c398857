#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavindo {

// The ways keys can reach the focused application, in the order they are
// preferred on a Wayland session.
enum class KeyOutputBackend { Portal, VirtualKeyboard, Uinput, XTest };

inline constexpr std::array<KeyOutputBackend, 4> kAllKeyOutputBackends = {
    KeyOutputBackend::Portal, KeyOutputBackend::VirtualKeyboard, KeyOutputBackend::Uinput, KeyOutputBackend::XTest};

// The names the KeyOutput setting and `scan --check` use.
std::string_view KeyOutputBackendName(KeyOutputBackend backend);

enum class SessionKind { X11, Wayland, Unknown };

// The session the program runs in, from XDG_SESSION_TYPE, WAYLAND_DISPLAY and
// DISPLAY (null when unset). A login manager's word wins; without it, a
// Wayland socket means Wayland even when XWayland also offers a DISPLAY.
SessionKind SessionKindOf(const char* xdgSessionType, const char* waylandDisplay, const char* display);

// Whether one backend can be used here, and if not, why.
struct BackendProbe {
    bool available = false;
    std::string detail; // what was found, or what is missing
};

// What was found about the desktop at start-up.
struct KeyOutputFacts {
    SessionKind session = SessionKind::Unknown;
    std::array<BackendProbe, kAllKeyOutputBackends.size()> probes; // indexed by KeyOutputBackend

    BackendProbe& operator[](KeyOutputBackend b) { return probes[static_cast<std::size_t>(b)]; }
    const BackendProbe& operator[](KeyOutputBackend b) const { return probes[static_cast<std::size_t>(b)]; }
};

struct PassedOver {
    KeyOutputBackend backend;
    std::string reason;
};

struct KeyOutputChoice {
    KeyOutputBackend backend = KeyOutputBackend::XTest;
    std::string why;
    // The available backends after the chosen one, in order: where to turn
    // when the chosen one stops working (the user refuses it, say).
    std::vector<KeyOutputBackend> fallbacks;
    std::vector<PassedOver> passedOver; // every other backend, with the reason
};

// Chooses the backend from the facts and the KeyOutput setting ("auto" or a
// backend's name forces that backend, available or not: its own start then
// tells the user what is missing). On Wayland the order is portal, virtual
// keyboard, uinput, XTest (reaching XWayland programs only); on X11 XTest. When
// nothing is available XTest is kept, whose start says why it cannot type.
KeyOutputChoice ChooseKeyOutput(const KeyOutputFacts& facts, std::string_view setting);

// The choice as `scan --check` prints it, one line per backend.
std::string KeyOutputChoiceReport(const KeyOutputChoice& choice);

} // namespace kavindo
