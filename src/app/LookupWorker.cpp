#include "app/LookupWorker.h"

#include "app/CardLookup.h"
#include "app/LookupValidation.h"
#include "deduction/ConnectionRecordStore.h"
#include "deduction/DeductionJournal.h"
#include "deduction/JournalForwarder.h"
#include "lookup/IdentityConnection.h"
#include "lookup/WebServiceLibrary.h"
#include "platform/ManualResetEvent.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace kavindo {

namespace {

// How soon a waiting reader thread notices that it is to stop.
constexpr std::chrono::milliseconds kStopPoll{20};

} // namespace

struct LookupWorker::Shared {
    std::shared_ptr<const WebServiceLibrary> webService;
    std::shared_ptr<Beeper> speaker;
    std::shared_ptr<NoticeDisplay> notices;
    std::shared_ptr<ServiceStatus> status;
    std::shared_ptr<DeductionJournal> journal;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Task> tasks;
    bool ending = false;
    bool ended = false;
    std::atomic<bool> connected{false};
};

LookupWorker::LookupWorker(std::shared_ptr<const WebServiceLibrary> webService, std::shared_ptr<Beeper> speaker,
                           std::shared_ptr<NoticeDisplay> notices, std::shared_ptr<ServiceStatus> status,
                           std::shared_ptr<DeductionJournal> journal)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->status = std::move(status);
    m_shared->journal = std::move(journal);
    m_shared->webService = std::move(webService);
    m_shared->speaker = std::move(speaker);
    m_shared->notices = std::move(notices);
    std::thread(&LookupWorker::Run, m_shared).detach();
}

LookupWorker::~LookupWorker()
{
    stop(std::chrono::milliseconds(0));
}

// Work dropped here leaves its waiter a broken promise, which counts as not done.
bool LookupWorker::stop(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->ending = true;
    m_shared->tasks.clear();
    m_shared->changed.notify_all();
    return m_shared->changed.wait_for(lock, wait, [this] { return m_shared->ended; });
}

// The connection is made, used and closed on this thread only, as the SQL
// module requires.
void LookupWorker::Run(std::shared_ptr<Shared> shared)
{
    {
        IdentityConnection connection(*shared->notices);
        connection.reportStateTo(shared->status);
        for (;;) {
            Task task;
            {
                std::unique_lock lock(shared->mutex);
                shared->changed.wait(lock, [&] { return shared->ending || !shared->tasks.empty(); });
                if (shared->ending)
                    break;
                task = std::move(shared->tasks.front());
                shared->tasks.pop_front();
            }
            const bool wasConnected = connection.DBConnected();
            task(connection);
            shared->connected = connection.DBConnected();
            // A connection that has just come up first sends what waits.
            if (!wasConnected && shared->connected && shared->journal) {
                ConnectionRecordStore store(connection);
                JournalForwarder(*shared->journal, store).forwardWaiting();
            }
        }
        connection.Close();
    }
    std::lock_guard lock(shared->mutex);
    shared->ended = true;
    shared->changed.notify_all();
}

void LookupWorker::post(Task task)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->tasks.push_back(std::move(task));
    m_shared->changed.notify_all();
}

void LookupWorker::connect()
{
    post([](IdentityConnection& connection) { connection.ConnectDatabase(); });
}

void LookupWorker::reconnectRequested()
{
    post([](IdentityConnection& connection) { connection.OnReconnectEvent(); });
}

bool LookupWorker::connected() const
{
    return m_shared->connected;
}

std::future<bool> LookupWorker::forwardRecord(std::int64_t id)
{
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> stored = done->get_future();
    post([done, id, journal = m_shared->journal](IdentityConnection& connection) {
        ConnectionRecordStore store(connection);
        done->set_value(JournalForwarder(*journal, store).forward(id));
    });
    return stored;
}

void LookupWorker::forwardWaiting()
{
    post([journal = m_shared->journal](IdentityConnection& connection) {
        ConnectionRecordStore store(connection);
        JournalForwarder(*journal, store).forwardWaiting();
    });
}

std::optional<LookupOutcome> LookupWorker::lookUp(const CardHolder& holder, const Settings& settings,
                                                  std::chrono::milliseconds budget, const ManualResetEvent& stop)
{
    auto done = std::make_shared<std::promise<LookupOutcome>>();
    std::future<LookupOutcome> outcome = done->get_future();
    post([done, holder, settings, shared = m_shared.get()](IdentityConnection& connection) {
        LookupOutcome result{holder, 0};
        std::atomic<std::int32_t> output{0};
        LookupValidation validation(connection, *shared->webService, settings, result.holder, output,
                                    *shared->speaker);
        CardLookup(settings, result.holder, output).run(validation);
        result.outputAllowed = output;
        done->set_value(std::move(result));
    });
    const auto deadline = std::chrono::steady_clock::now() + budget;
    while (outcome.wait_for(kStopPoll) != std::future_status::ready) {
        if (stop.isSet() || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
    }
    try {
        return outcome.get();
    } catch (const std::future_error&) {
        return std::nullopt; // the worker was stopped before it came to the card
    }
}

} // namespace kavindo
