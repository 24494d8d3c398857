#pragma once

#include "core/CardHolder.h"
#include "core/Settings.h"

#include <QVariantList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace kavindo {

class Beeper;
class DeductionJournal;
class IdentityConnection;
class ManualResetEvent;
class NoticeDisplay;
class ServiceStatus;
class WebServiceLibrary;

// What a finished lookup decided for a card.
struct LookupOutcome {
    CardHolder holder;
    std::int32_t outputAllowed = 0;
};

// One thread that looks card holders up, with an identity-database connection
// of its own: a server that does not answer holds up this thread, never the
// window's or the reader's. Work is done in the order it was given.
//
// Destroying the worker asks its thread to end without waiting for it: a
// thread stuck in a call ends on its own when the call returns, and keeps what
// it uses alive until then.
class LookupWorker {
public:
    // status: where the worker's connection reports whether the database can
    // be reached; journal: whose waiting records the worker sends whenever
    // its connection comes up.
    LookupWorker(std::shared_ptr<const WebServiceLibrary> webService, std::shared_ptr<Beeper> speaker,
                 std::shared_ptr<NoticeDisplay> notices, std::shared_ptr<ServiceStatus> status,
                 std::shared_ptr<DeductionJournal> journal);
    ~LookupWorker();
    LookupWorker(const LookupWorker&) = delete;
    LookupWorker& operator=(const LookupWorker&) = delete;

    // Opens the connection anew from the settings file, in the background.
    void connect();
    // A reconnect request of the reader thread, in the background.
    void reconnectRequested();
    // Whether the connection was open after the last piece of work.
    bool connected() const;
    // Drops the work not yet begun and lets the thread close its connection;
    // waits up to wait for that. False when the thread is still in a call.
    bool stop(std::chrono::milliseconds wait);

    // Sends the journal's record of a purse write on the worker's connection;
    // the future tells whether it was stored.
    std::future<bool> forwardRecord(std::int64_t id);
    // Sends the journal's waiting records, oldest first, in the background.
    void forwardWaiting();

    // Looks the card up as settings say. Nothing when the lookup has not
    // ended within budget or stop was set first; it then goes on without
    // anyone waiting for it.
    std::optional<LookupOutcome> lookUp(const CardHolder& holder, const Settings& settings,
                                        std::chrono::milliseconds budget, const ManualResetEvent& stop);

private:
    struct Shared;
    using Task = std::function<void(IdentityConnection&)>;

    static void Run(std::shared_ptr<Shared> shared);
    void post(Task task);

    std::shared_ptr<Shared> m_shared;
};

} // namespace kavindo
