#include "core/ServiceStatus.h"

#include "core/Log.h"

namespace kavindo {

namespace {

int Index(Service service)
{
    return static_cast<int>(service);
}

} // namespace

std::string_view ServiceStatus::logText(Service service, bool reachable)
{
    switch (service) {
    case Service::Reader:
        return reachable ? "读卡器已连接" : "读卡器未连接";
    case Service::Database:
        return reachable ? "数据库已连接" : "数据库无法连接";
    case Service::WebService:
        return reachable ? "Web服务已恢复" : "Web服务无法访问";
    }
    return {};
}

void ServiceStatus::report(Service service, bool reachable, std::string_view error)
{
    const std::lock_guard lock(m_mutex);
    State& state = m_states[Index(service)];
    if (!reachable && !error.empty())
        state.lastError = error;
    if (state.reported && state.reachable == reachable)
        return;
    const bool logged = state.reported || !reachable;
    state.reported = true;
    state.reachable = reachable;
    state.since = Clock::now();
    if (logged)
        WriteLog(logText(service, reachable), kLogServiceState);
    if (m_listener)
        m_listener();
}

bool ServiceStatus::reachable(Service service) const
{
    return state(service).reachable;
}

ServiceStatus::State ServiceStatus::state(Service service) const
{
    const std::lock_guard lock(m_mutex);
    return m_states[Index(service)];
}

bool ServiceStatus::allReachable() const
{
    return downText().empty();
}

std::string ServiceStatus::downText() const
{
    std::string text;
    for (const Service service : {Service::Reader, Service::Database, Service::WebService}) {
        if (reachable(service))
            continue;
        if (!text.empty())
            text += '\n';
        text += logText(service, false);
    }
    return text;
}

void ServiceStatus::reportWaitingRecords(std::size_t count)
{
    const std::lock_guard lock(m_mutex);
    if (m_waitingRecords == count)
        return;
    m_waitingRecords = count;
    if (m_listener)
        m_listener();
}

std::size_t ServiceStatus::waitingRecords() const
{
    const std::lock_guard lock(m_mutex);
    return m_waitingRecords;
}

std::string ServiceStatus::WaitingText(std::size_t count)
{
    return count == 0 ? std::string() : "待入库记录：" + std::to_string(count);
}

void ServiceStatus::reportJournalProblem(bool problem)
{
    const std::lock_guard lock(m_mutex);
    m_journalProblem = problem;
}

std::string ServiceStatus::waitingText() const
{
    std::string text = WaitingText(waitingRecords());
    const std::lock_guard lock(m_mutex);
    if (m_journalProblem)
        text += std::string(text.empty() ? "" : "\n") + "扣款日志已损坏或无法写入，见 scan --journal";
    return text;
}

void ServiceStatus::setListener(Listener listener)
{
    const std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

} // namespace kavindo
