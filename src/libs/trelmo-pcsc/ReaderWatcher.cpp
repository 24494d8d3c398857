#include "ReaderWatcher.h"

#include <chrono>
#include <utility>

namespace trelmo {

namespace {

constexpr DWORD kGoneStates = SCARD_STATE_UNKNOWN | SCARD_STATE_UNAVAILABLE | SCARD_STATE_IGNORE;
// A cancel sent before the thread entered its wait is lost; it is sent again
// until the thread has ended.
constexpr auto kCancelAgainAfter = std::chrono::milliseconds(100);

} // namespace

std::unique_ptr<ReaderWatcher> ReaderWatcher::Start(const std::string& reader, DWORD knownState)
{
    // A context of its own: the wait blocks the context it runs on.
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return nullptr;
    return std::unique_ptr<ReaderWatcher>(new ReaderWatcher(context, reader, knownState));
}

ReaderWatcher::ReaderWatcher(SCARDCONTEXT context, std::string reader, DWORD knownState)
    : m_context(context)
    , m_reader(std::move(reader))
    , m_state(knownState)
    , m_gone((knownState & kGoneStates) != 0)
    , m_thread(&ReaderWatcher::watch, this)
{
}

ReaderWatcher::~ReaderWatcher()
{
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    while (!m_finished) {
        SCardCancel(m_context);
        m_finishedChanged.wait_for(lock, kCancelAgainAfter);
    }
    lock.unlock();
    m_thread.join();
    SCardReleaseContext(m_context);
}

std::optional<DWORD> ReaderWatcher::state() const
{
    std::lock_guard lock(m_mutex);
    if (m_gone)
        return std::nullopt;
    return m_state;
}

bool ReaderWatcher::stopping() const
{
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

void ReaderWatcher::watch()
{
    SCARD_READERSTATE seen{};
    seen.szReader = m_reader.c_str();
    seen.dwCurrentState = m_state;
    while (!stopping() && !m_gone) {
        // pcscd answers when the reader's state differs from dwCurrentState,
        // its card counter included, or with an error once it is gone.
        const LONG result = SCardGetStatusChange(m_context, INFINITE, &seen, 1);
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            break;
        if (result == SCARD_E_TIMEOUT)
            continue;
        if (result != SCARD_S_SUCCESS || (seen.dwEventState & kGoneStates)) {
            m_gone = true;
            break;
        }
        seen.dwCurrentState = seen.dwEventState & ~static_cast<DWORD>(SCARD_STATE_CHANGED);
        m_state = seen.dwCurrentState;
    }
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_finishedChanged.notify_all();
}

} // namespace trelmo
