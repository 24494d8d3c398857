#pragma once

#include "lookup/CheckLogIn.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

namespace kavindo {

// The operator's log-in check (CheckLogIn) on a thread of its own, so that
// the window's thread keeps painting and answering while the staff database
// is slow, silent or frozen. One overall deadline covers connection and
// query; once it passes, the check counts as a database failure and is
// logged as one (code 100). A check given up, at the deadline or by cancel(),
// is left to end on its own: its result and its log entry are dropped, and
// its copy of the password is wiped when it ends.
//
// Used from one thread with a Qt event loop: `finished` runs there.
class LogInCheck {
public:
    // The login time-out the connection already has (20 s) and 5 s for the
    // one-row query: a server that answers slowly still gets its full
    // login time-out, and one that stops answering after the connection
    // cannot hold the log-in longer than that.
    static constexpr std::chrono::milliseconds kDeadline = std::chrono::seconds(25);

    using Finished = std::function<void(const LoginResult&)>;

    explicit LogInCheck(std::chrono::milliseconds deadline = kDeadline);
    // Gives up a check still running.
    ~LogInCheck();
    LogInCheck(const LogInCheck&) = delete;
    LogInCheck& operator=(const LogInCheck&) = delete;

    // Starts a check with copies of the typed values (the caller wipes its
    // own). Ignored while one is running. `finished` is called once, from the
    // event loop, unless the check is given up by cancel() first.
    void start(std::string_view staffCode, std::string_view password, Finished finished);
    bool running() const { return m_attempt != nullptr; }
    // Gives up the running check without a word: no result, no log entry.
    void cancel();

private:
    struct Attempt;

    static void Run(std::shared_ptr<Attempt> attempt, LogInCheck* check);
    void finish(const std::shared_ptr<Attempt>& attempt, const LoginResult& result);
    void deadlinePassed();
    std::shared_ptr<Attempt> giveUp();

    std::chrono::milliseconds m_deadline;
    QObject m_receiver;
    QTimer m_timer;
    std::shared_ptr<Attempt> m_attempt;
    Finished m_finished;
};

} // namespace kavindo
