#include "app/IdentityLookup.h"

#include "app/CardLookup.h"
#include "core/Log.h"
#include "lookup/DatabaseAccess.h"
#include "lookup/IdentityConnection.h"
#include "lookup/WebServiceLibrary.h"
#include "platform/ManualResetEvent.h"

#include <atomic>

namespace kavindo {

namespace {

// Enough for a worker between two calls to close its connection at exit.
constexpr std::chrono::milliseconds kStopWait{2000};

constexpr std::string_view kLogGivenUp = "身份查询超时，已放弃该连接，下一张卡使用新连接";
constexpr std::string_view kLogRecordGivenUp = "扣款记录入库超时，已放弃该连接";

} // namespace

LookupDeadlines LookupDeadlines::FromTimeouts()
{
    return {std::chrono::seconds(kLoginTimeoutSeconds), std::chrono::seconds(kQueryTimeoutSeconds),
            std::chrono::milliseconds(WebServiceLibrary::kNetworkTimeoutMs)};
}

IdentityLookup::IdentityLookup(std::shared_ptr<const WebServiceLibrary> webService, std::shared_ptr<Beeper> speaker,
                               std::shared_ptr<NoticeDisplay> notices, std::shared_ptr<ServiceStatus> status,
                               std::shared_ptr<DeductionJournal> journal, LookupDeadlines deadlines)
    : m_webService(std::move(webService))
    , m_speaker(std::move(speaker))
    , m_notices(std::move(notices))
    , m_status(std::move(status))
    , m_journal(std::move(journal))
    , m_deadlines(deadlines)
    , m_worker(newWorker())
{
}

IdentityLookup::~IdentityLookup() = default;

std::shared_ptr<LookupWorker> IdentityLookup::newWorker() const
{
    return std::make_shared<LookupWorker>(m_webService, m_speaker, m_notices, m_status, m_journal);
}

std::shared_ptr<LookupWorker> IdentityLookup::worker() const
{
    std::lock_guard lock(m_mutex);
    return m_worker;
}

void IdentityLookup::connect(const Settings& settings)
{
    if (settings.DBConfirm & kDBConfirmDatabase)
        worker()->connect();
}

void IdentityLookup::reconnectRequested()
{
    worker()->reconnectRequested();
}

std::chrono::milliseconds IdentityLookup::budget(const Settings& settings, const LookupWorker& worker) const
{
    std::chrono::milliseconds total{0};
    if ((settings.DBConfirm & kDBConfirmDatabase) && !worker.connected())
        total += m_deadlines.connect;
    total += (settings.DBConfirm & kDBConfirmWebService) ? m_deadlines.webService : m_deadlines.database;
    return total;
}

void IdentityLookup::lookUp(CardHolder& holder, std::int32_t& outputAllowed, const Settings& settings,
                            const ManualResetEvent& stop)
{
    const std::shared_ptr<LookupWorker> current = worker();
    if (std::optional<LookupOutcome> outcome = current->lookUp(holder, settings, budget(settings, *current), stop)) {
        holder = std::move(outcome->holder);
        outputAllowed = outcome->outputAllowed;
        return;
    }
    if (stop.isSet())
        return;
    std::atomic<std::int32_t> output{0};
    CardLookup(settings, holder, output).deadlinePassed();
    outputAllowed = output;
    giveUp(current, (settings.DBConfirm & kDBConfirmWebService) ? Service::WebService : Service::Database, kLogGivenUp,
           settings);
}

bool IdentityLookup::forwardRecord(std::int64_t id, const Settings& settings, const RecordWait& wait)
{
    const std::shared_ptr<LookupWorker> current = worker();
    std::chrono::milliseconds budget = m_deadlines.database;
    if (!current->connected())
        budget += m_deadlines.connect;
    std::future<bool> stored = current->forwardRecord(id);
    if (!wait(stored, budget)) {
        giveUp(current, Service::Database, kLogRecordGivenUp, settings);
        return false;
    }
    try {
        return stored.get();
    } catch (const std::future_error&) {
        return false; // the program is ending and the worker was stopped first
    }
}

void IdentityLookup::forwardWaiting()
{
    worker()->forwardWaiting();
}

void IdentityLookup::giveUp(const std::shared_ptr<LookupWorker>& stuck, Service service, std::string_view logText,
                            const Settings& settings)
{
    WriteLog(logText, kLogConnection);
    m_status->report(service, false, logText);
    replace(stuck, settings);
}

// Another card may already have replaced the stuck worker.
void IdentityLookup::replace(const std::shared_ptr<LookupWorker>& stuck, const Settings& settings)
{
    std::shared_ptr<LookupWorker> fresh = newWorker();
    {
        std::lock_guard lock(m_mutex);
        if (m_worker != stuck)
            return;
        m_worker = fresh;
    }
    connect(settings);
}

void IdentityLookup::stop()
{
    worker()->stop(kStopWait);
}

} // namespace kavindo
