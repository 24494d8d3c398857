#pragma once

#include "platform/KeyOutput.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kavindo {

// The key output while the desktop is still being probed for the way keys
// should go: the probe may wait seconds on a slow session bus, which must not
// hold up the window. A sequence begun before the choice waits for it on the
// caller's thread (the reader's) up to `wait`, then fails with a reason; once
// the chosen output is provided, everything goes to it.
class PendingKeyOutput : public KeyOutput {
public:
    explicit PendingKeyOutput(std::chrono::milliseconds wait);

    // The chosen output; from any thread, once.
    void provide(std::shared_ptr<KeyOutput> keys);

    bool begin(std::string& reason) override;
    void send(const KeyEvent& event) override;
    void end() override;

private:
    std::shared_ptr<KeyOutput> chosen() const;

    std::chrono::milliseconds m_wait;
    mutable std::mutex m_mutex;
    std::condition_variable m_provided;
    std::shared_ptr<KeyOutput> m_keys;
};

} // namespace kavindo
