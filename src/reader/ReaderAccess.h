#pragma once

#include <chrono>
#include <mutex>

namespace kavindo {

// The process's one reader is shared by the reader thread and the deduction
// dialog. Every call into the reader library is made holding a ReaderAccess,
// so that the two never talk to the device at once. The thread holding it may
// take it again (a deduction reads the card again after writing it).
class ReaderAccess {
public:
    // How long the deduction waits for a cycle of the reader thread to end.
    static constexpr std::chrono::milliseconds kDialogWait{2000};

    // Waits up to wait for the reader; owns() tells whether it was got.
    explicit ReaderAccess(std::chrono::milliseconds wait);
    bool owns() const { return m_lock.owns_lock(); }

private:
    static std::recursive_mutex& Reader();

    std::unique_lock<std::recursive_mutex> m_lock;
};

} // namespace kavindo
