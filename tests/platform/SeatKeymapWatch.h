#pragma once

// A client of the test desktop's seat that only counts the keymaps the seat
// announces to its clients: one comes whenever the keyboard that types changes
// or its keymap is replaced. A test waits on it for a change of the desktop's
// keyboard settings to have been made.
#include <wayland-client.h>

#include <unistd.h>

#include <cstring>

namespace kavindo::test {

class SeatKeymapWatch {
public:
    SeatKeymapWatch()
    {
        m_display = wl_display_connect(nullptr);
        if (!m_display)
            return;
        m_registry = wl_display_get_registry(m_display);
        static const wl_registry_listener listener = {&SeatKeymapWatch::global,
                                                      [](void*, wl_registry*, std::uint32_t) {}};
        wl_registry_add_listener(m_registry, &listener, this);
        wl_display_roundtrip(m_display);
        if (!m_seat)
            return;
        m_keyboard = wl_seat_get_keyboard(m_seat);
        static const wl_keyboard_listener keyboardListener = {
            [](void* data, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) {
                ::close(fd);
                ++static_cast<SeatKeymapWatch*>(data)->m_keymaps;
            },
            [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
            [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
            [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
            [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
            nullptr};
        wl_keyboard_add_listener(m_keyboard, &keyboardListener, this);
        wl_display_roundtrip(m_display);
    }

    ~SeatKeymapWatch()
    {
        if (m_keyboard)
            wl_keyboard_destroy(m_keyboard);
        if (m_seat)
            wl_seat_destroy(m_seat);
        if (m_registry)
            wl_registry_destroy(m_registry);
        if (m_display)
            wl_display_disconnect(m_display);
    }

    SeatKeymapWatch(const SeatKeymapWatch&) = delete;
    SeatKeymapWatch& operator=(const SeatKeymapWatch&) = delete;

    // How many keymaps have been announced so far, the one on joining included.
    int keymaps()
    {
        if (m_display)
            wl_display_roundtrip(m_display);
        return m_keymaps;
    }

private:
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
    {
        auto* self = static_cast<SeatKeymapWatch*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat)
            self->m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    wl_keyboard* m_keyboard = nullptr;
    int m_keymaps = 0;
};

} // namespace kavindo::test
