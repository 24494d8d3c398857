#include "platform/inputmethod/InputMethodEnvironment.h"

#include <array>
#include <cstdlib>
#include <string_view>

namespace kavindo {

namespace {

// Module names that hand keys to no framework: GTK's and Qt's own, XIM (the
// server XMODIFIERS names decides) and the Wayland protocol (the compositor's
// input method, which a framework's bus name reveals).
bool Composes(std::string_view module)
{
    constexpr std::array<std::string_view, 8> kPassing = {"",        "none", "simple", "gtk-im-context-simple",
                                                          "compose", "xim",  "wayland", "qtvirtualkeyboard"};
    for (const std::string_view passing : kPassing)
        if (module == passing)
            return false;
    return true;
}

// fcitx4's and fcitx5's modules go by "fcitx" and "fcitx5".
std::string Framework(std::string_view module)
{
    if (module.substr(0, 5) == "fcitx")
        return "fcitx";
    return std::string(module);
}

} // namespace

std::string FrameworkNamedBy(const char* xmodifiers, const char* gtkModule, const char* qtModule)
{
    for (const char* module : {gtkModule, qtModule})
        if (module && Composes(module))
            return Framework(module);
    if (xmodifiers) {
        const std::string_view modifiers(xmodifiers);
        const std::size_t at = modifiers.find("@im=");
        if (at != std::string_view::npos) {
            std::string_view server = modifiers.substr(at + 4);
            server = server.substr(0, server.find('@'));
            if (Composes(server))
                return Framework(server);
        }
    }
    return {};
}

std::string FrameworkNamedByEnvironment()
{
    return FrameworkNamedBy(std::getenv("XMODIFIERS"), std::getenv("GTK_IM_MODULE"), std::getenv("QT_IM_MODULE"));
}

} // namespace kavindo
