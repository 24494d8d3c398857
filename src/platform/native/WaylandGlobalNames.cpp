#include "platform/native/WaylandGlobalNames.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstdlib>

namespace kavindo {

namespace {

void OnGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t)
{
    static_cast<std::set<std::string>*>(data)->insert(interface);
}

void OnGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

} // namespace

std::optional<std::set<std::string>> WaylandGlobalNames(std::string& reason)
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) {
        reason = "no Wayland display (WAYLAND_DISPLAY is not set)";
        return std::nullopt;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        reason = std::string("cannot connect to the Wayland display ") + name;
        return std::nullopt;
    }
    std::set<std::string> names;
    static const wl_registry_listener listener = {OnGlobal, OnGlobalRemoved};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &names);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return names;
}

} // namespace kavindo
