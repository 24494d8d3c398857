#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_keyboard;

namespace kavindo {

// The keymap the Wayland compositor gives its clients for the seat's keyboard,
// on a connection of its own. The compositor sends it again to every client,
// focused or not, whenever the user switches layout, its settings are
// reloaded or another keyboard is used, so the latest one is the layout keys
// are read with now.
class SeatKeymap {
public:
    // Connects to the display of WAYLAND_DISPLAY; without one it never knows.
    SeatKeymap();
    ~SeatKeymap();
    SeatKeymap(const SeatKeymap&) = delete;
    SeatKeymap& operator=(const SeatKeymap&) = delete;

    // Whether there is a compositor to ask.
    bool connected() const { return m_display != nullptr; }

    // The latest keymap text, once the compositor has answered everything
    // asked before (a layout switched just before is in). Nothing when the
    // connection is lost or the seat has no keyboard yet.
    std::optional<std::string> current();

    // Wayland callbacks.
    void addGlobal(wl_registry* registry, std::uint32_t name, const char* interface);
    void takeKeymap(std::uint32_t format, int fd, std::uint32_t size);

private:
    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    wl_keyboard* m_keyboard = nullptr;
    std::string m_keymap;
};

} // namespace kavindo
