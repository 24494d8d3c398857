#include "app/WorkerRecordForwarding.h"

#include "app/IdentityLookup.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace kavindo {

namespace {

constexpr std::chrono::milliseconds kPoll{20};

bool Ready(const std::future<bool>& stored)
{
    return stored.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
}

bool WaitTurningEvents(const std::future<bool>& stored, std::chrono::milliseconds budget)
{
    if (Ready(stored))
        return true;
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(kPoll);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (Ready(stored) || waited.elapsed() >= budget.count())
            loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return Ready(stored);
}

} // namespace

WorkerRecordForwarding::WorkerRecordForwarding(std::shared_ptr<IdentityLookup> lookup, const Settings& settings)
    : m_lookup(std::move(lookup))
    , m_settings(settings)
{
}

bool WorkerRecordForwarding::forward(std::int64_t id)
{
    return m_lookup->forwardRecord(id, m_settings, WaitTurningEvents);
}

} // namespace kavindo
