#include "platform/uinput/UinputKeyOutput.h"

#include "platform/Keysym.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kavindo {

namespace {

// The compositor learns of a new keyboard through udev a moment after it is
// made; keys sent before it listens are lost.
constexpr std::chrono::milliseconds kDeviceSettle{300};
constexpr std::uint32_t kLevelThreeShift = 0xFE03;

bool IsModifier(std::uint8_t key)
{
    return key == static_cast<std::uint8_t>(VirtualKey::Shift) || key == static_cast<std::uint8_t>(VirtualKey::Control);
}

void Emit(int fd, std::uint16_t type, std::uint16_t code, std::int32_t value)
{
    input_event event{};
    event.type = type;
    event.code = code;
    event.value = value;
    // A full event queue only costs this key; there is nothing better to do.
    if (::write(fd, &event, sizeof event) != static_cast<ssize_t>(sizeof event))
        return;
}

} // namespace

UinputKeyOutput::UinputKeyOutput(std::string devicePath, LayoutNames layout)
    : m_devicePath(std::move(devicePath))
    , m_layoutNames(std::move(layout))
{
}

UinputKeyOutput::~UinputKeyOutput()
{
    if (m_fd < 0)
        return;
    end();
    ::ioctl(m_fd, UI_DEV_DESTROY);
    ::close(m_fd);
}

bool UinputKeyOutput::writable(const std::string& devicePath)
{
    return ::access(devicePath.c_str(), W_OK) == 0;
}

bool UinputKeyOutput::createDevice(std::string& reason)
{
    m_fd = ::open(m_devicePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        reason = "无法打开 " + m_devicePath + ": " + std::strerror(errno);
        return false;
    }
    bool ready = ::ioctl(m_fd, UI_SET_EVBIT, EV_KEY) == 0 && ::ioctl(m_fd, UI_SET_EVBIT, EV_SYN) == 0 &&
                 ::ioctl(m_fd, UI_SET_EVBIT, EV_LED) == 0 && ::ioctl(m_fd, UI_SET_LEDBIT, LED_CAPSL) == 0;
    for (int code = KEY_ESC; ready && code <= KEY_MICMUTE; ++code)
        ready = ::ioctl(m_fd, UI_SET_KEYBIT, code) == 0;
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    std::snprintf(setup.name, sizeof setup.name, "%s", "kavindo keyboard");
    ready = ready && ::ioctl(m_fd, UI_DEV_SETUP, &setup) == 0 && ::ioctl(m_fd, UI_DEV_CREATE) == 0;
    if (!ready) {
        reason = "无法建立虚拟键盘: " + std::string(std::strerror(errno));
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    std::this_thread::sleep_for(kDeviceSettle);
    return true;
}

bool UinputKeyOutput::begin(std::string& reason)
{
    const std::lock_guard lock(m_mutex);
    // The device first: the compositor may have no other keyboard, and then
    // hands out a keymap only once ours is there.
    if (m_fd < 0 && !createDevice(reason))
        return false;
    if (!followLayout(reason))
        return false;
    readLights();
    return true;
}

bool UinputKeyOutput::followLayout(std::string& reason)
{
    if (m_seatKeymap.connected()) {
        const std::optional<std::string> keymap = m_seatKeymap.current();
        if (keymap && *keymap == m_seatKeymapText)
            return true;
        if (keymap) {
            std::unique_ptr<LayoutKeys> layout = LayoutKeys::compile(*keymap, reason);
            if (!layout)
                return false;
            m_layout = std::move(layout);
            m_seatKeymapText = *keymap;
            return true;
        }
        if (!m_seatKeymapText.empty()) {
            reason = "无法得知桌面当前的键盘布局，为免输入错误的字符，暂不输入";
            return false;
        }
    }
    if (!m_layout)
        m_layout = LayoutKeys::compile(m_layoutNames, reason);
    return m_layout != nullptr;
}

// The compositor writes the lights of every keyboard of the seat, ours too.
void UinputKeyOutput::readLights()
{
    input_event event{};
    while (::read(m_fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event)) {
        if (event.type == EV_LED && event.code == LED_CAPSL)
            m_capsLock = event.value != 0;
    }
}

void UinputKeyOutput::send(const KeyEvent& event)
{
    const std::lock_guard lock(m_mutex);
    if (m_fd < 0 || !m_layout)
        return;
    switch (event.kind) {
    case KeyEvent::Kind::Character:
        typeKeysym(keysym::ForCharacter(event.character));
        break;
    case KeyEvent::Kind::Down:
        if (IsModifier(event.key)) {
            pressModifier(event.key);
        } else if (holds(static_cast<std::uint8_t>(VirtualKey::Control))) {
            // With Control held it is a shortcut: the key itself, with what is held.
            pressShortcutKey(keysym::ForVirtualKey(event.key, false));
        } else {
            typeKeysym(keysym::ForVirtualKey(event.key, holds(static_cast<std::uint8_t>(VirtualKey::Shift))));
        }
        break;
    case KeyEvent::Kind::Up:
        if (IsModifier(event.key))
            releaseModifier(event.key);
        break; // character keys were released right after their press
    }
}

void UinputKeyOutput::end()
{
    const std::lock_guard lock(m_mutex);
    while (!m_held.empty())
        releaseModifier(m_held.back());
}

// Presses the key with exactly the shifts its level needs: a Shift our events
// hold is lifted for the moment when the character is on the first level (as
// with Caps Lock on).
void UinputKeyOutput::typeKeysym(std::uint32_t keysym)
{
    if (keysym == keysym::kNoSymbol)
        return;
    const auto placement = m_layout->find(keysym, m_capsLock);
    if (!placement)
        return;
    const std::uint16_t shift = modifierCode(keysym::kShiftLeft);
    const std::uint16_t levelThree = placement->levelThree ? modifierCode(kLevelThreeShift) : 0;
    const bool shiftHeld = holds(static_cast<std::uint8_t>(VirtualKey::Shift));
    const bool pressShift = placement->shift && !shiftHeld;
    const bool liftShift = !placement->shift && shiftHeld;
    if (pressShift || liftShift)
        key(shift, pressShift);
    if (levelThree)
        key(levelThree, true);
    key(placement->code, true);
    key(placement->code, false);
    if (levelThree)
        key(levelThree, false);
    if (pressShift || liftShift)
        key(shift, liftShift);
}

void UinputKeyOutput::pressShortcutKey(std::uint32_t keysym)
{
    const auto placement = m_layout->find(keysym, false);
    if (!placement)
        return;
    key(placement->code, true);
    key(placement->code, false);
}

void UinputKeyOutput::pressModifier(std::uint8_t key)
{
    if (holds(key))
        return;
    m_held.push_back(key);
    this->key(modifierCode(keysym::ForModifier(key)), true);
}

void UinputKeyOutput::releaseModifier(std::uint8_t key)
{
    const auto it = std::find(m_held.begin(), m_held.end(), key);
    if (it == m_held.end())
        return;
    m_held.erase(it);
    this->key(modifierCode(keysym::ForModifier(key)), false);
}

void UinputKeyOutput::key(std::uint16_t code, bool down)
{
    if (!code)
        return;
    Emit(m_fd, EV_KEY, code, down ? 1 : 0);
    Emit(m_fd, EV_SYN, SYN_REPORT, 0);
}

// The modifier keys by their place in the layout, with the usual keys where
// the layout does not say.
std::uint16_t UinputKeyOutput::modifierCode(std::uint32_t keysym) const
{
    if (const auto code = m_layout->keyOf(keysym))
        return *code;
    switch (keysym) {
    case keysym::kShiftLeft:
        return KEY_LEFTSHIFT;
    case keysym::kControlLeft:
        return KEY_LEFTCTRL;
    default:
        return KEY_RIGHTALT;
    }
}

bool UinputKeyOutput::holds(std::uint8_t key) const
{
    return std::find(m_held.begin(), m_held.end(), key) != m_held.end();
}

} // namespace kavindo
