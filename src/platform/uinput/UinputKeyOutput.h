#pragma once

#include "platform/KeyOutput.h"
#include "platform/uinput/LayoutKeys.h"
#include "platform/wayland/SeatKeymap.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kavindo {

// Key output through a virtual keyboard of the kernel (/dev/uinput), which the
// compositor takes for one more keyboard of the seat: it works on any Wayland
// desktop (and on X11) where the user may write the device.
//
// A kernel keyboard sends key codes, not characters: each character is looked
// up by keysym in the layout and pressed with the shifts its level needs. On
// Wayland the layout is the one the compositor gives its clients, asked for
// again before every sequence, so a layout the user switches to while the
// program runs is followed; when that answer is lost, typing is refused rather
// than done on a layout that may be stale. Without a compositor to ask (or
// before it has a keyboard) the session's layout names (SessionLayoutNames) are
// used. Caps Lock is taken into account as the desktop
// reports it: the device has a Caps Lock light, which the compositor sets like
// that of every keyboard. A character the layout lacks (a Chinese name) cannot
// be typed this way and is left out. Every press gets its release.
class UinputKeyOutput : public KeyOutput {
public:
    explicit UinputKeyOutput(std::string devicePath = "/dev/uinput", LayoutNames layout = SessionLayoutNames());
    ~UinputKeyOutput() override;
    UinputKeyOutput(const UinputKeyOutput&) = delete;
    UinputKeyOutput& operator=(const UinputKeyOutput&) = delete;

    // Whether this user may write the device, so that a keyboard can be made.
    static bool writable(const std::string& devicePath = "/dev/uinput");

    bool begin(std::string& reason) override;
    void send(const KeyEvent& event) override;
    void end() override;

private:
    bool createDevice(std::string& reason);
    bool followLayout(std::string& reason);
    void readLights();
    void typeKeysym(std::uint32_t keysym);
    void pressShortcutKey(std::uint32_t keysym);
    void pressModifier(std::uint8_t key);
    void releaseModifier(std::uint8_t key);
    void key(std::uint16_t code, bool down);
    std::uint16_t modifierCode(std::uint32_t keysym) const;
    bool holds(std::uint8_t key) const;

    std::string m_devicePath;
    LayoutNames m_layoutNames;
    SeatKeymap m_seatKeymap;
    std::string m_seatKeymapText; // what m_layout was compiled from, when the compositor's
    std::unique_ptr<LayoutKeys> m_layout;
    int m_fd = -1;
    bool m_capsLock = false;
    std::vector<std::uint8_t> m_held; // Shift and Control, as our events hold them
    // The program's end may lift the keys from another thread while a reader
    // thread that did not stop in time still types.
    std::mutex m_mutex;
};

} // namespace kavindo
