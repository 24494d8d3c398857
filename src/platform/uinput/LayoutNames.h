#pragma once

#include <string>

namespace kavindo {

// The names an XKB keymap is compiled from. Empty fields take xkbcommon's
// defaults, which XKB_DEFAULT_RULES, _MODEL, _LAYOUT, _VARIANT and _OPTIONS
// override.
struct LayoutNames {
    std::string rules;
    std::string model;
    std::string layout;
    std::string variant;
    std::string options;
};

// The layout of the session as far as a program outside the compositor can
// tell: the XKB_DEFAULT_* variables when XKB_DEFAULT_LAYOUT is set (the
// compositors that take their layout from them: sway, labwc, weston), else the
// system's keyboard settings in keyboardFile (XKBMODEL, XKBLAYOUT, XKBVARIANT,
// XKBOPTIONS), else nothing, which compiles xkbcommon's default layout.
LayoutNames SessionLayoutNames(const std::string& keyboardFile = "/etc/default/keyboard");

} // namespace kavindo
