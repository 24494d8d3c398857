#include "platform/x11/XTestKeyOutput.h"

#include "platform/Keysym.h"
#include "platform/x11/X11ErrorHandlers.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <mutex>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace kavindo {

namespace {

// Clients look a changed keymap up only when they handle the key event, so a
// borrowed keycode keeps its character a while after the last press.
constexpr std::chrono::milliseconds kBorrowSettle{150};

} // namespace

XTestKeyOutput::~XTestKeyOutput()
{
    if (m_display) {
        end();
        disconnect();
    }
}

bool XTestKeyOutput::connect(std::string& reason)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        reason = "没有X显示(DISPLAY未设置)";
        return false;
    }
    int xkbMajor = XkbMajorVersion;
    int xkbMinor = XkbMinorVersion;
    int error = 0;
    m_display = XkbOpenDisplay(name, nullptr, nullptr, &xkbMajor, &xkbMinor, &error);
    if (!m_display) {
        reason = std::string("无法连接X显示 ") + name;
        return false;
    }
    int event = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        reason = "X服务器不支持XTest扩展";
        disconnect();
        return false;
    }
    int opcode = 0;
    if (!XkbQueryExtension(m_display, &opcode, &m_xkbEventBase, &error, &major, &minor)) {
        reason = "X服务器不支持XKB扩展";
        disconnect();
        return false;
    }
    // Told when the keyboard map changes, so that it is read again only then.
    const unsigned changes = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(m_display, XkbUseCoreKbd, changes, changes);
    // Xlib's default handlers end the process on any protocol error, and a
    // failed keymap change must only cost the character; the reader thread
    // must outlive a lost server until the program has ended in order.
    InstallX11ErrorHandlers();
    m_serverLost = false;
    SurviveLostServer(m_display, &m_serverLost);
    return true;
}

void XTestKeyOutput::disconnect()
{
    if (m_keyboard)
        XkbFreeKeyboard(m_keyboard, 0, True);
    m_keyboard = nullptr;
    if (m_display)
        XCloseDisplay(m_display);
    m_display = nullptr;
}

bool XTestKeyOutput::begin(std::string& reason)
{
    const std::lock_guard lock(m_mutex);
    if (m_display && m_serverLost)
        disconnect();
    if (!m_display && !connect(reason))
        return false;
    // The user may have switched layouts since the last identifier.
    if (keyboardChanged() || !m_keyboard)
        loadKeyboardMap();
    if (!m_keyboard) {
        reason = "无法读取键盘布局";
        return false;
    }
    loadKeyboardState();
    return true;
}

bool XTestKeyOutput::keyboardChanged()
{
    bool changed = false;
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        changed = changed || event.type == m_xkbEventBase;
    }
    return changed;
}

void XTestKeyOutput::loadKeyboardState()
{
    XkbStateRec state{};
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    m_lockedModifiers = state.locked_mods;
    m_group = state.group;
}

void XTestKeyOutput::loadKeyboardMap()
{
    if (m_keyboard)
        XkbFreeKeyboard(m_keyboard, 0, True);
    m_keyboard = XkbGetMap(m_display, XkbAllClientInfoMask, XkbUseCoreKbd);
    m_typingModifiers = ShiftMask;
    if (!m_keyboard)
        return;
    // Level shifts may be held to reach a level; Control, Alt and the lock keys may not.
    for (int keycode = m_keyboard->min_key_code; keycode <= m_keyboard->max_key_code; ++keycode) {
        const unsigned mask = m_keyboard->map->modmap[keycode];
        if (!mask)
            continue;
        const KeySym sym = XkbKeycodeToKeysym(m_display, static_cast<KeyCode>(keycode), 0, 0);
        if (sym == XK_ISO_Level3_Shift || sym == XK_ISO_Level5_Shift || sym == XK_Mode_switch)
            m_typingModifiers |= mask;
    }
}

void XTestKeyOutput::send(const KeyEvent& event)
{
    const std::lock_guard lock(m_mutex);
    if (!m_display || !m_keyboard)
        return;
    const auto shiftKey = static_cast<std::uint8_t>(VirtualKey::Shift);
    const auto controlKey = static_cast<std::uint8_t>(VirtualKey::Control);
    switch (event.kind) {
    case KeyEvent::Kind::Character:
        typeKeysym(keysym::ForCharacter(event.character));
        break;
    case KeyEvent::Kind::Up:
        if (event.key == shiftKey || event.key == controlKey)
            releaseModifier(event.key);
        break; // character keys were released right after their press
    case KeyEvent::Kind::Down:
        if (event.key == shiftKey || event.key == controlKey) {
            pressModifier(event.key);
        } else {
            const bool shift = std::find(m_held.begin(), m_held.end(), shiftKey) != m_held.end();
            const bool control = std::find(m_held.begin(), m_held.end(), controlKey) != m_held.end();
            const unsigned long sym = keysym::ForVirtualKey(event.key, shift);
            if (sym == NoSymbol)
                break;
            // With Control held it is a shortcut: the key itself, with what is held.
            if (control)
                pressShortcutKey(keysym::ForVirtualKey(event.key, false));
            else
                typeKeysym(sym);
        }
        break;
    }
    XFlush(m_display);
}

void XTestKeyOutput::end()
{
    const std::lock_guard lock(m_mutex);
    if (!m_display)
        return;
    while (!m_held.empty())
        releaseModifier(m_held.back());
    restoreBorrowedKeycodes();
    XSync(m_display, False);
}

void XTestKeyOutput::pressModifier(std::uint8_t key)
{
    if (std::find(m_held.begin(), m_held.end(), key) != m_held.end())
        return;
    const KeyCode keycode = XKeysymToKeycode(m_display, keysym::ForModifier(key));
    if (!keycode)
        return;
    XTestFakeKeyEvent(m_display, keycode, True, CurrentTime);
    m_held.push_back(key);
}

void XTestKeyOutput::releaseModifier(std::uint8_t key)
{
    const auto it = std::find(m_held.begin(), m_held.end(), key);
    if (it == m_held.end())
        return;
    m_held.erase(it);
    if (const KeyCode keycode = XKeysymToKeycode(m_display, keysym::ForModifier(key)))
        XTestFakeKeyEvent(m_display, keycode, False, CurrentTime);
}

void XTestKeyOutput::pressShortcutKey(unsigned long keysym)
{
    const KeyCode keycode = XKeysymToKeycode(m_display, keysym);
    if (!keycode)
        return;
    XTestFakeKeyEvent(m_display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(m_display, keycode, False, CurrentTime);
}

void XTestKeyOutput::typeKeysym(unsigned long keysym)
{
    Placement placement;
    if (!findKeysym(keysym, placement) && !(borrowKeycode(keysym) && findKeysym(keysym, placement)))
        return;
    tap(placement.keycode, placement.modifiers);
}

// Finds a key and the typing modifiers that give keysym in the current group,
// with the locked modifiers (Caps Lock, Num Lock) as they are.
bool XTestKeyOutput::findKeysym(unsigned long keysym, Placement& placement)
{
    const unsigned locked = m_lockedModifiers;
    bool found = false;
    int bestCost = 1 << 10;
    for (int keycode = m_keyboard->min_key_code; keycode <= m_keyboard->max_key_code; ++keycode) {
        const int groups = XkbKeyNumGroups(m_keyboard, keycode);
        if (groups == 0)
            continue;
        const int group = m_group % groups;
        const XkbKeyTypePtr type = XkbKeyKeyType(m_keyboard, keycode, group);
        const int width = XkbKeyGroupWidth(m_keyboard, keycode, group);
        for (int level = 0; level < width; ++level) {
            if (XkbKeySymEntry(m_keyboard, keycode, level, group) != keysym)
                continue;
            // Try every combination of typing modifiers the key type looks at.
            const unsigned relevant = type->mods.mask;
            const unsigned choosable = relevant & m_typingModifiers;
            for (unsigned held = choosable;; held = (held - 1) & choosable) {
                const unsigned effective = (held | locked) & relevant;
                int reached = 0;
                for (int i = 0; i < type->map_count; ++i)
                    if (type->map[i].active && type->map[i].mods.mask == effective)
                        reached = type->map[i].level;
                const int cost = std::popcount(held) * 2 + level;
                if (reached == level && cost < bestCost) {
                    bestCost = cost;
                    placement.keycode = static_cast<std::uint8_t>(keycode);
                    placement.modifiers = held;
                    found = true;
                }
                if (held == 0)
                    break;
            }
        }
    }
    return found;
}

bool XTestKeyOutput::borrowKeycode(unsigned long keysym)
{
    for (int keycode = m_keyboard->max_key_code; keycode >= m_keyboard->min_key_code; --keycode) {
        if (XkbKeyNumSyms(m_keyboard, keycode) != 0 || m_keyboard->map->modmap[keycode] != 0 ||
            std::find(m_borrowed.begin(), m_borrowed.end(), keycode) != m_borrowed.end())
            continue;
        KeySym syms[2] = {keysym, keysym};
        XChangeKeyboardMapping(m_display, keycode, 2, syms, 1);
        XSync(m_display, False);
        m_borrowed.push_back(static_cast<std::uint8_t>(keycode));
        loadKeyboardMap();
        return m_keyboard != nullptr;
    }
    return false;
}

void XTestKeyOutput::restoreBorrowedKeycodes()
{
    if (m_borrowed.empty())
        return;
    XSync(m_display, False);
    std::this_thread::sleep_for(kBorrowSettle);
    for (const std::uint8_t keycode : m_borrowed) {
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(m_display, keycode, 1, &none, 1);
    }
    m_borrowed.clear();
    XSync(m_display, False);
    loadKeyboardMap();
}

// Presses and releases the key with exactly the given typing modifiers held:
// modifiers our events hold that are not wanted are lifted for the moment.
void XTestKeyOutput::tap(std::uint8_t keycode, unsigned modifiers)
{
    const unsigned held = heldModifiers();
    std::vector<KeyCode> pressed;
    std::vector<KeyCode> lifted;
    for (unsigned bit = 1; bit < 0x100; bit <<= 1) {
        const KeyCode modifierKey = modifierKeycode(bit);
        if (!modifierKey)
            continue;
        if ((modifiers & bit) && !(held & bit)) {
            XTestFakeKeyEvent(m_display, modifierKey, True, CurrentTime);
            pressed.push_back(modifierKey);
        } else if (!(modifiers & bit) && (held & bit) && (m_typingModifiers & bit)) {
            XTestFakeKeyEvent(m_display, modifierKey, False, CurrentTime);
            lifted.push_back(modifierKey);
        }
    }
    XTestFakeKeyEvent(m_display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(m_display, keycode, False, CurrentTime);
    for (const KeyCode key : pressed)
        XTestFakeKeyEvent(m_display, key, False, CurrentTime);
    for (const KeyCode key : lifted)
        XTestFakeKeyEvent(m_display, key, True, CurrentTime);
}

std::uint8_t XTestKeyOutput::modifierKeycode(unsigned mask) const
{
    if (mask == ShiftMask)
        return XKeysymToKeycode(m_display, XK_Shift_L);
    for (int keycode = m_keyboard->min_key_code; keycode <= m_keyboard->max_key_code; ++keycode)
        if (m_keyboard->map->modmap[keycode] & mask)
            return static_cast<std::uint8_t>(keycode);
    return 0;
}

unsigned XTestKeyOutput::heldModifiers() const
{
    unsigned mask = 0;
    for (const std::uint8_t key : m_held)
        mask |= key == static_cast<std::uint8_t>(VirtualKey::Shift) ? ShiftMask : ControlMask;
    return mask;
}

} // namespace kavindo
