#pragma once

// The keyboard the user of a test desktop under headless sway has, played by a
// virtual keyboard of its own: an XKB layout, perhaps Caps Lock on.
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kavindo::test {

constexpr std::uint32_t kEvdevKeyZ = 44; // the key left of X: z in "us", y in "de"
constexpr std::uint32_t kEvdevKeyY = 21; // the key right of T: y in "us", z in "de"

class UserKeyboard {
public:
    UserKeyboard(const char* layout, bool capsLock)
    {
        m_display = wl_display_connect(nullptr);
        if (!m_display)
            return;
        wl_registry* registry = wl_display_get_registry(m_display);
        static const wl_registry_listener listener = {&UserKeyboard::global, [](void*, wl_registry*, std::uint32_t) {}};
        wl_registry_add_listener(registry, &listener, this);
        wl_display_roundtrip(m_display);
        wl_registry_destroy(registry);
        if (!m_manager || !m_seat)
            return;
        m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_manager, m_seat);
        xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        const xkb_rule_names names = {"evdev", "pc105", layout, "", ""};
        xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        const std::size_t size = std::strlen(text) + 1;
        const int fd = ::memfd_create("user-keymap", MFD_CLOEXEC);
        m_ready = ::write(fd, text, size) == static_cast<ssize_t>(size);
        zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<std::uint32_t>(size));
        ::close(fd);
        const xkb_mod_index_t lock = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CAPS);
        zwp_virtual_keyboard_v1_modifiers(m_keyboard, 0, 0, capsLock ? 1u << lock : 0, 0);
        std::free(text);
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
        wl_display_roundtrip(m_display);
    }

    ~UserKeyboard()
    {
        if (m_keyboard)
            zwp_virtual_keyboard_v1_destroy(m_keyboard);
        if (m_manager)
            zwp_virtual_keyboard_manager_v1_destroy(m_manager);
        if (m_seat)
            wl_seat_destroy(m_seat);
        if (m_display) {
            wl_display_roundtrip(m_display);
            wl_display_disconnect(m_display);
        }
    }

    bool ready() const { return m_ready; }

    void tap(std::uint32_t evdevKey)
    {
        zwp_virtual_keyboard_v1_key(m_keyboard, 1, evdevKey, WL_KEYBOARD_KEY_STATE_PRESSED);
        zwp_virtual_keyboard_v1_key(m_keyboard, 2, evdevKey, WL_KEYBOARD_KEY_STATE_RELEASED);
        wl_display_roundtrip(m_display);
    }

private:
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
    {
        auto* self = static_cast<UserKeyboard*>(data);
        if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
            self->m_manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        else if (std::strcmp(interface, wl_seat_interface.name) == 0)
            self->m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }

    wl_display* m_display = nullptr;
    wl_seat* m_seat = nullptr;
    zwp_virtual_keyboard_manager_v1* m_manager = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
    bool m_ready = false;
};

} // namespace kavindo::test
