#pragma once

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace kavindo {

// Runs work on the UI thread and waits for it, like a blocking queued call, but
// can be cut short: once cancel() is called every waiting and later call
// returns false at once. The main window cancels before it waits for the reader
// thread to stop, so the two never wait for each other.
class UiThreadCall {
public:
    explicit UiThreadCall(QObject* uiContext);

    // Runs work on the context's thread and returns true once it has run; false
    // when cancelled (the work is then skipped if it has not started).
    bool run(std::function<void()> work);

    // Queues work for the context's thread and returns at once.
    void post(std::function<void()> work);

    void cancel();
    bool cancelled() const;

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        bool cancelled = false;
    };

    QObject* m_context;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace kavindo
