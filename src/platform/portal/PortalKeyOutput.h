#pragma once

#include "platform/KeyOutput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QThread;

namespace kavindo {

class RemoteDesktopSession;

// Key output through the desktop portal's remote desktop, for Wayland desktops
// whose portal backend offers it (GNOME, KDE Plasma). One session serves every
// identifier until the program ends; the user approves it in a dialog of the
// desktop, once, where the portal remembers approvals.
//
// The keys go as keysyms: the desktop finds the key and level for each in its
// own layout, so the characters arrive whatever the layout. Shift and Control
// are pressed as the events say; every press gets its release.
//
// The session is asked for at construction and starts on a thread of its own,
// so the approval dialog holds up neither the window nor the reader. Until the
// user has answered, begin() fails with a reason saying so. When the portal has
// no remote desktop, or the user refuses, notice is told why once and every
// later sequence goes to fallback (when there is one).
class PortalKeyOutput : public KeyOutput {
public:
    // tokenFolder keeps the restore token of the approved session; notice is
    // called on the session's thread. Construct with a QCoreApplication running.
    PortalKeyOutput(std::string tokenFolder, std::shared_ptr<KeyOutput> fallback,
                    std::function<void(const std::string&)> notice);
    ~PortalKeyOutput() override;
    PortalKeyOutput(const PortalKeyOutput&) = delete;
    PortalKeyOutput& operator=(const PortalKeyOutput&) = delete;

    bool begin(std::string& reason) override;
    void send(const KeyEvent& event) override;
    void end() override;

private:
    void tap(std::uint32_t keysym);
    bool holds(std::uint8_t key) const;

    std::unique_ptr<QThread> m_thread;
    RemoteDesktopSession* m_session = nullptr; // lives on m_thread
    std::shared_ptr<KeyOutput> m_fallback;
    KeyOutput* m_sequence = nullptr; // the fallback, while a sequence goes to it
    bool m_sending = false;          // a sequence goes to the portal
    std::vector<std::uint8_t> m_held; // Shift and Control, as our events hold them
    // The program's end may lift the keys from another thread while a reader
    // thread that did not stop in time still types.
    std::mutex m_mutex;
};

} // namespace kavindo
