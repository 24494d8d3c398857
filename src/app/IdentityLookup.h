#pragma once

#include "app/LookupWorker.h"

#include "core/ServiceStatus.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace kavindo {

// How long a lookup may take as a whole, from the time-outs of its parts.
struct LookupDeadlines {
    // The database log-in, when the lookup has to connect first.
    std::chrono::milliseconds connect;
    // All statements of one lookup.
    std::chrono::milliseconds database;
    // All calls of one web-service lookup.
    std::chrono::milliseconds webService;

    static LookupDeadlines FromTimeouts();
};

// The holder lookups of the program, on a worker of their own. A lookup that
// passes its deadline is decided as a failed one, and its worker, stuck with
// its connection, is given up: the next card goes to a new worker with a new
// connection. Called from the reader thread (lookUp) and the window's thread.
class IdentityLookup {
public:
    // status: where the lookups report whether the database and the web
    // service can be reached; journal: the deduction records the workers send.
    IdentityLookup(std::shared_ptr<const WebServiceLibrary> webService, std::shared_ptr<Beeper> speaker,
                   std::shared_ptr<NoticeDisplay> notices, std::shared_ptr<ServiceStatus> status,
                   std::shared_ptr<DeductionJournal> journal, LookupDeadlines deadlines = LookupDeadlines::FromTimeouts());
    ~IdentityLookup();

    // Connects in the background when the settings look cards up in the database.
    void connect(const Settings& settings);
    void reconnectRequested();

    // Completes the holder of a new card and decides whether its identifier
    // may be typed. Waits for the worker, never longer than the deadline, and
    // not at all once stop is set (the card's outcome then does not matter).
    void lookUp(CardHolder& holder, std::int32_t& outputAllowed, const Settings& settings,
                const ManualResetEvent& stop);

    // Waits for a record being stored, up to budget; true when it came in time.
    using RecordWait = std::function<bool(const std::future<bool>& stored, std::chrono::milliseconds budget)>;
    // Sends the journal's record of a purse write on the worker's connection,
    // waiting as wait does. A record not stored by the deadline counts as not
    // stored, and the worker is given up as for a lookup; the record stays
    // with that worker until its insert ends, and waits in the journal after.
    bool forwardRecord(std::int64_t id, const Settings& settings, const RecordWait& wait);
    // Sends the journal's waiting records in the background.
    void forwardWaiting();

    // At exit: lets the worker close its connection, if it is not stuck.
    void stop();

private:
    std::shared_ptr<LookupWorker> worker() const;
    std::chrono::milliseconds budget(const Settings& settings, const LookupWorker& worker) const;
    void giveUp(const std::shared_ptr<LookupWorker>& stuck, Service service, std::string_view logText,
                const Settings& settings);
    void replace(const std::shared_ptr<LookupWorker>& stuck, const Settings& settings);
    std::shared_ptr<LookupWorker> newWorker() const;

    std::shared_ptr<const WebServiceLibrary> m_webService;
    std::shared_ptr<Beeper> m_speaker;
    std::shared_ptr<NoticeDisplay> m_notices;
    std::shared_ptr<ServiceStatus> m_status;
    std::shared_ptr<DeductionJournal> m_journal;
    const LookupDeadlines m_deadlines;
    mutable std::mutex m_mutex;
    std::shared_ptr<LookupWorker> m_worker;
};

} // namespace kavindo
