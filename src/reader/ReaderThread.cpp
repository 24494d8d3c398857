#include "reader/ReaderThread.h"

#include "reader/ReaderLoop.h"
#include "reader/ReaderOwnership.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <system_error>

namespace kavindo {

namespace {

constexpr std::chrono::milliseconds kThreadStopWait{2500};
constexpr std::chrono::milliseconds kPumpInterval{10};
constexpr int kToggleBeepHz = 800;
constexpr int kToggleBeepMs = 350;
// Nice values for "above normal" and "below normal". Raising the priority needs
// privileges the program usually lacks; it then runs at normal priority.
constexpr int kAboveNormal = -1;
constexpr int kBelowNormal = 1;

void Beep(const ScanParams& params)
{
    if (params.Speaker)
        params.Speaker->beep(kToggleBeepHz, kToggleBeepMs);
}

void SetThreadNice(int threadId, int nice)
{
    if (threadId > 0)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice);
}

bool WaitStopped(const ManualResetEvent& stopped, const std::function<void()>& whileWaiting)
{
    if (!whileWaiting)
        return stopped.wait(kThreadStopWait);
    const auto deadline = std::chrono::steady_clock::now() + kThreadStopWait;
    while (std::chrono::steady_clock::now() < deadline) {
        if (stopped.wait(kPumpInterval))
            return true;
        whileWaiting();
    }
    return stopped.isSet();
}

} // namespace

ReaderThread::ReaderThread()
    : m_params(std::make_shared<ScanParams>())
{
}

ReaderThread::~ReaderThread()
{
    if (!running())
        return;
    // Leaving without a stop must not end the process through std::terminate.
    m_params->StopEvent->set();
    if (m_params->StoppedEvent->wait(kThreadStopWait))
        m_thread.join();
    else
        m_thread.detach();
}

bool StartReaderThread(ReaderThread& thread)
{
    if (thread.running() || !thread.m_params->Window)
        return false;
    ScanParams& params = *thread.m_params;
    params.StopEvent = std::make_shared<ManualResetEvent>(false);
    params.StoppedEvent = std::make_shared<ManualResetEvent>(false);
    params.PauseEvent = std::make_shared<ManualResetEvent>(true);
    params.HandledEvent = std::make_shared<ManualResetEvent>(true);
    params.HoldEvent = std::make_shared<ManualResetEvent>(false);
    thread.m_threadId = std::make_shared<std::atomic<int>>(0);
    params.ReaderOwner = ReaderOwnership::TakeOver();
    try {
        thread.m_thread = std::thread([block = thread.m_params, threadId = thread.m_threadId] {
            *threadId = static_cast<int>(::gettid());
            SetThreadNice(*threadId, kAboveNormal);
            ReaderThreadProc(block.get());
        });
    } catch (const std::system_error&) {
        return false;
    }
    Beep(params);
    return true;
}

int StopReaderThread(ReaderThread& thread, const std::function<void()>& whileWaiting)
{
    if (thread.running()) {
        ScanParams& params = *thread.m_params;
        params.StopEvent->set();
        SetThreadNice(*thread.m_threadId, kBelowNormal);
        if (WaitStopped(*params.StoppedEvent, whileWaiting)) {
            thread.m_thread.join();
        } else {
            thread.m_thread.detach();
            thread.m_params = params.copyForNewThread();
        }
    }
    Beep(*thread.m_params);
    return 1;
}

} // namespace kavindo
