#include "platform/wayland/SeatKeymap.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kavindo {

namespace {

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    static_cast<SeatKeymap*>(data)->addGlobal(registry, name, interface);
}

void OnGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemoved};

void OnKeymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size)
{
    static_cast<SeatKeymap*>(data)->takeKeymap(format, fd, size);
}

// Only the keymap matters here; the focus and the keys are other clients'.
void OnEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void OnLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void OnKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void OnModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void OnRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener kKeyboardListener = {OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers, OnRepeatInfo};

} // namespace

SeatKeymap::SeatKeymap()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name)
        return;
    m_display = wl_display_connect(nullptr);
    if (!m_display)
        return;
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kRegistryListener, this);
    wl_display_roundtrip(m_display);
    if (m_seat) {
        m_keyboard = wl_seat_get_keyboard(m_seat);
        wl_keyboard_add_listener(m_keyboard, &kKeyboardListener, this);
    }
}

SeatKeymap::~SeatKeymap()
{
    if (!m_display)
        return;
    if (m_keyboard)
        wl_keyboard_destroy(m_keyboard);
    if (m_seat)
        wl_seat_destroy(m_seat);
    wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

void SeatKeymap::addGlobal(wl_registry* registry, std::uint32_t name, const char* interface)
{
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !m_seat)
        m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}

void SeatKeymap::takeKeymap(std::uint32_t format, int fd, std::uint32_t size)
{
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* text = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            // The text ends in a NUL, which is not part of it.
            m_keymap.assign(static_cast<const char*>(text), ::strnlen(static_cast<const char*>(text), size));
            ::munmap(text, size);
        }
    }
    ::close(fd);
}

std::optional<std::string> SeatKeymap::current()
{
    if (!m_keyboard || wl_display_roundtrip(m_display) < 0 || m_keymap.empty())
        return std::nullopt;
    return m_keymap;
}

} // namespace kavindo
