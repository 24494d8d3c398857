// The library's side of the monitor process: starts it, hands it the
// bindings, asks it to pick, and receives its reports on a thread of its own.
// A monitor process that ends while watching is started again.
#include "MonitorMessage.h"

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

extern char** environ;

namespace tarvik {

namespace {

constexpr const char* kMonitorProgram = "tarvik-monitor";
// The monitor connects to the X server and the accessibility bus first.
constexpr int kStartWaitMs = 15000;
constexpr auto kPickWait = std::chrono::seconds(5);
// The monitor process takes new bindings at once, whatever it is doing.
constexpr auto kBindingsWait = std::chrono::seconds(1);
constexpr auto kRestartPause = std::chrono::seconds(1);
constexpr auto kEndWait = std::chrono::seconds(2);
// The descriptor of the socket in the monitor process.
constexpr int kChannelDescriptor = 3;

// The monitor program lies beside this library.
std::string MonitorPath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&CreateMonitorProcess), &info) || !info.dli_fname)
        return kMonitorProgram;
    const std::string library = info.dli_fname;
    const std::size_t slash = library.rfind('/');
    return slash == std::string::npos ? std::string(kMonitorProgram) : library.substr(0, slash + 1) + kMonitorProgram;
}

class MonitorProcess : public MonitorBackend {
public:
    ~MonitorProcess() override { stop(); }

    bool start(Reporter report, std::string& error) override
    {
        m_report = std::move(report);
        std::lock_guard lock(m_mutex);
        if (!launch(error))
            return false;
        m_reader = std::thread([this] { receive(); });
        return true;
    }

    // Returns once the monitor process took them: a press made after the
    // caller changed its bindings is matched against the new ones.
    void setBindings(const std::vector<Binding>& bindings) override
    {
        std::unique_lock lock(m_mutex);
        m_bindings = bindings;
        const int socket = m_socket;
        if (!sendBindings())
            return;
        const std::uint64_t sent = m_bindingsSent;
        m_changed.wait_for(lock, kBindingsWait,
                           [&] { return m_bindingsTaken >= sent || m_stopping || m_socket != socket; });
    }

    void stop() override
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_reader.joinable())
                return;
            m_stopping = true;
            shutdown(m_socket, SHUT_RDWR);
        }
        m_changed.notify_all();
        m_reader.join();
        std::lock_guard lock(m_mutex);
        end();
    }

    std::optional<Control> pick(int x, int y, std::string& reason) override
    {
        std::unique_lock lock(m_mutex);
        const std::uint32_t serial = ++m_lastSerial;
        const int socket = m_socket;
        if (!WriteMessage(m_socket, MessageType::Pick, EncodePick({serial, x, y}))) {
            reason = "the desktop monitor has ended";
            return std::nullopt;
        }
        if (!m_changed.wait_for(lock, kPickWait, [&] {
                return m_answers.contains(serial) || m_stopping || m_socket != socket;
            })) {
            reason = "the program under the pointer does not answer";
            return std::nullopt;
        }
        const auto answer = m_answers.find(serial);
        if (answer == m_answers.end()) {
            reason = "the desktop monitor has ended";
            return std::nullopt;
        }
        PickAnswer picked = std::move(answer->second);
        m_answers.erase(answer);
        reason = std::move(picked.reason);
        return std::move(picked.control);
    }

private:
    // Starts the monitor process and waits for it to say whether it watches.
    bool launch(std::string& error)
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            error = "no socket for the desktop monitor";
            return false;
        }
        const std::string path = MonitorPath();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], kChannelDescriptor);
        const std::string channel = std::to_string(kChannelDescriptor);
        char* const arguments[] = {const_cast<char*>(path.c_str()), const_cast<char*>(channel.c_str()), nullptr};
        const int spawned = posix_spawn(&m_pid, path.c_str(), &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        m_socket = ends[0];
        if (spawned != 0) {
            m_pid = 0;
            end();
            error = "the desktop monitor " + path + " cannot be started";
            return false;
        }
        pollfd ready{m_socket, POLLIN, 0};
        std::optional<Message> started;
        if (poll(&ready, 1, kStartWaitMs) == 1)
            started = ReadMessage(m_socket);
        const std::optional<std::string> why =
            started && started->type == MessageType::Started ? DecodeText(started->payload) : std::nullopt;
        if (!why || !why->empty()) {
            error = why ? *why : "the desktop monitor did not start";
            end();
            return false;
        }
        sendBindings();
        return true;
    }

    bool sendBindings()
    {
        ++m_bindingsSent;
        return WriteMessage(m_socket, MessageType::Bindings, EncodeBindings(m_bindings));
    }

    // Closes the socket, which ends the monitor process, and collects it.
    void end()
    {
        m_bindingsTaken = m_bindingsSent;
        if (m_socket >= 0)
            close(m_socket);
        m_socket = -1;
        if (m_pid <= 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + kEndWait;
        while (waitpid(m_pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = 0;
    }

    // The reports and answers of the monitor process, until stopped.
    void receive()
    {
        int socket = m_socket;
        for (;;) {
            std::optional<Message> message = ReadMessage(socket);
            if (!message) {
                if (!restart())
                    return;
                std::lock_guard lock(m_mutex);
                socket = m_socket;
                continue;
            }
            if (message->type == MessageType::Pressed) {
                if (const std::optional<Press> press = DecodePress(message->payload))
                    m_report(*press);
            } else if (message->type == MessageType::BindingsTaken) {
                {
                    std::lock_guard lock(m_mutex);
                    ++m_bindingsTaken;
                }
                m_changed.notify_all();
            } else if (message->type == MessageType::Picked) {
                if (std::optional<PickAnswer> answer = DecodePicked(message->payload)) {
                    std::lock_guard lock(m_mutex);
                    m_answers[answer->serial] = std::move(*answer);
                }
                m_changed.notify_all();
            }
        }
    }

    // The monitor process ended by itself: another one takes over, a moment
    // later, until stopped. False once stopped.
    bool restart()
    {
        std::unique_lock lock(m_mutex);
        if (!m_stopping)
            std::fprintf(stderr, "Tarvik: the desktop monitor ended; it is started again\n");
        while (!m_stopping) {
            end();
            m_changed.notify_all(); // a waiting pick gets no answer from the ended process
            if (m_changed.wait_for(lock, kRestartPause, [&] { return m_stopping; }))
                break;
            std::string error;
            if (launch(error))
                return true;
            std::fprintf(stderr, "Tarvik: the desktop monitor cannot be started again: %s\n", error.c_str());
        }
        return false;
    }

    Reporter m_report;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_reader;
    int m_socket = -1;
    pid_t m_pid = 0;
    bool m_stopping = false;
    std::vector<Binding> m_bindings;
    std::uint64_t m_bindingsSent = 0;
    std::uint64_t m_bindingsTaken = 0;
    std::uint32_t m_lastSerial = 0;
    std::map<std::uint32_t, PickAnswer> m_answers;
};

} // namespace

std::unique_ptr<MonitorBackend> CreateMonitorProcess()
{
    return std::make_unique<MonitorProcess>();
}

} // namespace tarvik
