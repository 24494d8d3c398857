#pragma once

#include "platform/native/KeyOutputChoice.h"

#include <QObject>

#include <functional>
#include <string>
#include <thread>

namespace kavindo {

// Probes the desktop for the key output on a thread of its own: the portal's
// probe may wait up to 5 s on a slow session bus, and the window must show
// and answer meanwhile. `chosen` runs on the constructing thread's event loop
// once the probe has answered. The end waits for a probe still running, as
// long as its own time-outs allow, and drops its answer.
class KeyOutputChoosing {
public:
    using Chosen = std::function<void(const KeyOutputChoice&)>;

    KeyOutputChoosing(std::string keyOutputSetting, Chosen chosen);
    ~KeyOutputChoosing();
    KeyOutputChoosing(const KeyOutputChoosing&) = delete;
    KeyOutputChoosing& operator=(const KeyOutputChoosing&) = delete;

private:
    QObject m_receiver;
    std::thread m_probe;
};

} // namespace kavindo
