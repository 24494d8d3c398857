#include "platform/wayland/VirtualKeyboardKeyOutput.h"

#include "platform/Keysym.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace kavindo {

namespace {

// Keycodes as the compositor's XKB state counts them; evdev codes are 8 lower.
// Keycode 9 up, and no higher than an X client (under XWayland) can take.
constexpr std::uint32_t kFirstKeycode = 9;
constexpr std::uint32_t kLastKeycode = 255;
constexpr std::uint32_t kEvdevOffset = 8;
constexpr std::uint32_t kKeyReleased = 0;
constexpr std::uint32_t kKeyPressed = 1;
constexpr std::uint32_t kKeymapFormatXkbV1 = 1;

// The keys every keymap has: the two modifiers first, then what identifiers,
// prefixes and the chords are made of, so that most cards need no new keymap.
std::vector<std::uint32_t> BaseKeysyms()
{
    std::vector<std::uint32_t> keysyms = {keysym::kShiftLeft, keysym::kControlLeft, keysym::kReturn,
                                           keysym::kKeypadSubtract};
    for (std::uint32_t c = 0x20; c <= 0x7E; ++c)
        keysyms.push_back(c);
    return keysyms;
}

std::uint32_t Milliseconds()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Only the pieces the keys need, with the types spelled out instead of
// included: the keymap goes to the compositor with every identifier, and the
// compositor compiles what it gets, so a small one keeps that cheap. The
// modifiers are set by their state, not by the keys' actions, so no
// compatibility section is needed.
std::string KeymapText(const std::vector<std::uint32_t>& keysyms)
{
    std::string codes;
    std::string symbols;
    for (std::size_t i = 0; i < keysyms.size(); ++i) {
        const std::string name = "K" + std::to_string(kFirstKeycode + i);
        char keysymName[64];
        xkb_keysym_get_name(keysyms[i], keysymName, sizeof keysymName);
        codes += "    <" + name + "> = " + std::to_string(kFirstKeycode + i) + ";\n";
        symbols += "    key <" + name + "> { [ " + keysymName + " ] };\n";
    }
    return "xkb_keymap {\n"
           "  xkb_keycodes \"kavindo\" {\n    minimum = 8;\n    maximum = 255;\n" + codes + "  };\n"
           "  xkb_types \"kavindo\" {\n    type \"ONE_LEVEL\" { modifiers = none; level_name[Level1] = \"Any\"; };\n  };\n"
           "  xkb_compatibility \"kavindo\" { };\n"
           "  xkb_symbols \"kavindo\" {\n" + symbols +
           "    modifier_map Shift { <K9> };\n    modifier_map Control { <K10> };\n  };\n};\n";
}

void OnKeyboardGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version)
{
    static_cast<VirtualKeyboardKeyOutput*>(data)->addGlobal(registry, name, interface, version);
}

void OnKeyboardGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kKeyboardRegistryListener = {OnKeyboardGlobal, OnKeyboardGlobalRemoved};

} // namespace

VirtualKeyboardKeyOutput::~VirtualKeyboardKeyOutput()
{
    disconnect();
    if (m_xkb)
        xkb_context_unref(m_xkb);
}

void VirtualKeyboardKeyOutput::addGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                                         std::uint32_t)
{
    if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0 && !m_manager)
        m_manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !m_seat)
        m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}

bool VirtualKeyboardKeyOutput::connect(std::string& reason)
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) {
        reason = "没有Wayland显示(WAYLAND_DISPLAY未设置)";
        return false;
    }
    m_display = wl_display_connect(nullptr);
    if (!m_display) {
        reason = std::string("无法连接Wayland显示 ") + name;
        return false;
    }
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kKeyboardRegistryListener, this);
    wl_display_roundtrip(m_display);
    if (!m_manager || !m_seat) {
        reason = "Wayland合成器不提供虚拟键盘(zwp_virtual_keyboard_manager_v1)";
        disconnect();
        return false;
    }
    m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_manager, m_seat);
    m_seatKeymap = std::make_unique<SeatKeymap>();
    if (!m_xkb)
        m_xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    m_keysyms = BaseKeysyms();
    // A compositor that refuses the keyboard says so with a protocol error.
    if (!m_xkb || !compileKeymap() || !uploadKeymap() || wl_display_roundtrip(m_display) < 0) {
        reason = "Wayland合成器拒绝了虚拟键盘";
        disconnect();
        return false;
    }
    return true;
}

void VirtualKeyboardKeyOutput::disconnect()
{
    if (!m_display)
        return;
    releaseAll();
    if (m_keyboard)
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
    if (m_manager)
        zwp_virtual_keyboard_manager_v1_destroy(m_manager);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_registry)
        wl_registry_destroy(m_registry);
    wl_display_roundtrip(m_display);
    wl_display_disconnect(m_display);
    m_display = nullptr;
    m_registry = nullptr;
    m_seat = nullptr;
    m_manager = nullptr;
    m_keyboard = nullptr;
    m_seatKeymap.reset();
    m_pressed.clear();
    m_held.clear();
}

// Compiled first, so that only a keymap xkbcommon accepts reaches the
// compositor; xkbcommon's text of it is kept for every later upload.
bool VirtualKeyboardKeyOutput::compileKeymap()
{
    const std::string text = KeymapText(m_keysyms);
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_keymap_new_from_string(m_xkb, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS),
        &xkb_keymap_unref);
    if (!keymap)
        return false;
    std::unique_ptr<char, decltype(&std::free)> compiled(xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1),
                                                         &std::free);
    if (!compiled)
        return false;
    m_shiftMask = 1u << xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
    m_controlMask = 1u << xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_CTRL);
    m_keymap.assign(compiled.get(), std::strlen(compiled.get()) + 1);
    return true;
}

bool VirtualKeyboardKeyOutput::uploadKeymap()
{
    const int fd = ::memfd_create("kavindo-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, m_keymap.data(), m_keymap.size()) == static_cast<ssize_t>(m_keymap.size());
    if (written)
        zwp_virtual_keyboard_v1_keymap(m_keyboard, kKeymapFormatXkbV1, fd, static_cast<std::uint32_t>(m_keymap.size()));
    ::close(fd);
    return written;
}

bool VirtualKeyboardKeyOutput::begin(std::string& reason)
{
    const std::lock_guard lock(m_mutex);
    if (m_display && wl_display_get_error(m_display) != 0)
        disconnect();
    if (!m_display && !connect(reason))
        return false;
    // The compositor gives every keyboard of the seat, ours too, its configured
    // keymap again whenever the user switches layout or reloads its settings,
    // and tells a virtual keyboard's client nothing. Its seat's clients (a
    // SeatKeymap among them) are sent the keymap of the keyboard that types
    // whenever that keyboard changes or its keymap does. So ours is known to
    // be in force only when the seat's last keymap is ours: then our keyboard
    // typed last and its keymap has not been replaced since (a replacement
    // would have been announced). Anything else (another keyboard typed since,
    // a replacement, a seat that tells us nothing) sends ours again, which
    // keeps a replaced keymap from turning our keys into other characters, a
    // Return among them.
    const std::optional<std::string> seatKeymap = m_seatKeymap->current();
    const bool inForce = seatKeymap && *seatKeymap == m_keymap.c_str();
    if (!inForce && !uploadKeymap()) {
        reason = "无法向Wayland合成器发送虚拟键盘的键盘布局";
        return false;
    }
    // The keyboard's own locks and modifiers, not the user's, apply to our keys.
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, 0, 0, 0, 0);
    wl_display_flush(m_display);
    return true;
}

std::uint32_t VirtualKeyboardKeyOutput::keycodeOf(std::uint32_t keysym)
{
    auto it = std::find(m_keysyms.begin(), m_keysyms.end(), keysym);
    if (it != m_keysyms.end())
        return kFirstKeycode + static_cast<std::uint32_t>(it - m_keysyms.begin());
    // Full: back to the base keys; held keys are modifiers and keep their place.
    if (kFirstKeycode + m_keysyms.size() > kLastKeycode)
        m_keysyms = BaseKeysyms();
    m_keysyms.push_back(keysym);
    if (!compileKeymap() || !uploadKeymap()) {
        m_keysyms.pop_back();
        return 0;
    }
    return kFirstKeycode + static_cast<std::uint32_t>(m_keysyms.size() - 1);
}

void VirtualKeyboardKeyOutput::press(std::uint32_t keycode)
{
    zwp_virtual_keyboard_v1_key(m_keyboard, Milliseconds(), keycode - kEvdevOffset, kKeyPressed);
    m_pressed.push_back(keycode);
}

void VirtualKeyboardKeyOutput::release(std::uint32_t keycode)
{
    const auto it = std::find(m_pressed.begin(), m_pressed.end(), keycode);
    if (it == m_pressed.end())
        return;
    m_pressed.erase(it);
    zwp_virtual_keyboard_v1_key(m_keyboard, Milliseconds(), keycode - kEvdevOffset, kKeyReleased);
}

void VirtualKeyboardKeyOutput::tap(std::uint32_t keysym)
{
    if (keysym == XKB_KEY_NoSymbol)
        return;
    const std::uint32_t keycode = keycodeOf(keysym);
    if (keycode == 0)
        return;
    press(keycode);
    release(keycode);
}

bool VirtualKeyboardKeyOutput::holding(std::uint8_t key) const
{
    return std::find(m_held.begin(), m_held.end(), key) != m_held.end();
}

void VirtualKeyboardKeyOutput::pressModifier(std::uint8_t key)
{
    if (holding(key))
        return;
    press(keycodeOf(keysym::ForModifier(key)));
    m_held.push_back(key);
    sendModifiers();
}

void VirtualKeyboardKeyOutput::releaseModifier(std::uint8_t key)
{
    const auto it = std::find(m_held.begin(), m_held.end(), key);
    if (it == m_held.end())
        return;
    m_held.erase(it);
    release(keycodeOf(keysym::ForModifier(key)));
    sendModifiers();
}

// The compositor takes the modifier state from us, not from the modifier keys.
void VirtualKeyboardKeyOutput::sendModifiers()
{
    std::uint32_t depressed = 0;
    for (const std::uint8_t key : m_held)
        depressed |= key == static_cast<std::uint8_t>(VirtualKey::Shift) ? m_shiftMask : m_controlMask;
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, depressed, 0, 0, 0);
}

void VirtualKeyboardKeyOutput::send(const KeyEvent& event)
{
    const std::lock_guard lock(m_mutex);
    if (!m_keyboard)
        return;
    const auto shiftKey = static_cast<std::uint8_t>(VirtualKey::Shift);
    const auto controlKey = static_cast<std::uint8_t>(VirtualKey::Control);
    switch (event.kind) {
    case KeyEvent::Kind::Character:
        tap(xkb_utf32_to_keysym(event.character));
        break;
    case KeyEvent::Kind::Up:
        if (event.key == shiftKey || event.key == controlKey)
            releaseModifier(event.key);
        break; // character keys were released right after their press
    case KeyEvent::Kind::Down:
        if (event.key == shiftKey || event.key == controlKey)
            pressModifier(event.key);
        else // with Control held it is a shortcut: the key itself, with what is held
            tap(keysym::ForVirtualKey(event.key, holding(shiftKey) && !holding(controlKey)));
        break;
    }
    wl_display_flush(m_display);
}

void VirtualKeyboardKeyOutput::releaseAll()
{
    while (!m_pressed.empty())
        release(m_pressed.back());
    m_held.clear();
    if (m_keyboard)
        zwp_virtual_keyboard_v1_modifiers(m_keyboard, 0, 0, 0, 0);
}

void VirtualKeyboardKeyOutput::end()
{
    const std::lock_guard lock(m_mutex);
    if (!m_display)
        return;
    releaseAll();
    // Back only once the compositor has the events: the caller may exit next.
    wl_display_roundtrip(m_display);
}

} // namespace kavindo
