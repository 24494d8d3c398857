#include "reader/ReaderAccess.h"

#include <thread>

namespace kavindo {

namespace {

constexpr std::chrono::milliseconds kRetry{1};

} // namespace

// Polled instead of a timed lock: ThreadSanitizer, which the test command runs
// the reader thread under, does not see a timed mutex being locked.
ReaderAccess::ReaderAccess(std::chrono::milliseconds wait)
    : m_lock(Reader(), std::defer_lock)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!m_lock.try_lock() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kRetry);
}

std::recursive_mutex& ReaderAccess::Reader()
{
    static std::recursive_mutex reader;
    return reader;
}

} // namespace kavindo
