#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace kavindo {

// What the workstation depends on while it runs.
enum class Service { Reader, Database, WebService };

// Whether the reader, the identity database and the web service can be
// reached, as their users last found out. Each change is logged once and told
// to the listener; a report that changes nothing does neither, so a reader
// that is retried several times a second fills no log. The first report of a
// service is logged only when it is down: a workstation that starts well says
// nothing. Reports may come from any thread. The listener runs on the
// reporting thread with the state held, so that once setListener has returned
// the listener it replaced is neither running nor called again; it must not
// report in turn.
class ServiceStatus {
public:
    using Listener = std::function<void()>;
    using Clock = std::chrono::system_clock;

    // What a monitor is told of one service: whether it was ever reported,
    // reachable or not, since when it is in that state, and the error of the
    // last report that found it down (kept after it came back).
    struct State {
        bool reported = false;
        bool reachable = true;
        Clock::time_point since{};
        std::string lastError;
    };

    // error: why it is down, as the log holds it (never a password).
    void report(Service service, bool reachable, std::string_view error = {});
    State state(Service service) const;
    // False only once a report said so; a service never reported counts as up.
    bool reachable(Service service) const;
    bool allReachable() const;
    // One line per service that is down, as the log names it; empty while all are up.
    std::string downText() const;

    // Deduction records that wait in the journal for the database; a change
    // is told to the listener like a service's.
    void reportWaitingRecords(std::size_t count);
    std::size_t waitingRecords() const;
    // The journal of those records was found damaged or cannot be written.
    void reportJournalProblem(bool problem);
    // "待入库记录：N" while any wait, and a line for a journal problem; else empty.
    std::string waitingText() const;
    static std::string WaitingText(std::size_t count);
    void setListener(Listener listener);

    static std::string_view logText(Service service, bool reachable);

private:
    static constexpr int kServices = 3;

    mutable std::mutex m_mutex;
    State m_states[kServices];
    std::size_t m_waitingRecords = 0;
    bool m_journalProblem = false;
    Listener m_listener;
};

} // namespace kavindo
