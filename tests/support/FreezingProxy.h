#pragma once

#include "support/LoopbackProxy.h"

#include <poll.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kavindo::test {

// A TCP proxy on loopback in front of a database server that passes the
// start-up and the authentication through, and at the first bytes from a
// client that hold `trigger` (the statement the test waits for) stops passing
// anything either way, the sockets left open: a server frozen after the
// connection. thaw() passes the held bytes on and forwards plainly again.
class FreezingProxy : public LoopbackProxy {
public:
    FreezingProxy(std::uint16_t serverPort, std::string trigger)
        : LoopbackProxy(serverPort)
        , m_trigger(std::move(trigger))
    {
        start();
    }
    ~FreezingProxy() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        stop();
    }

    // The trigger has come and the proxy holds everything since.
    bool frozen() const
    {
        const std::lock_guard lock(m_mutex);
        return m_frozen;
    }
    void thaw()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_frozen = false;
        }
        m_changed.notify_all();
    }
    // Connections whose client or server has closed them.
    int linksEnded() const { return m_linksEnded; }

private:
    // Once frozen, waits for thaw(); false when the proxy is ending instead.
    bool freezeAt(std::string_view chunk)
    {
        std::unique_lock lock(m_mutex);
        if (!m_triggered && chunk.find(m_trigger) != std::string_view::npos) {
            m_triggered = true;
            m_frozen = true;
        }
        m_changed.wait(lock, [this] { return !m_frozen || m_released; });
        return !m_released;
    }

    void relay(int client, int server) override
    {
        pass(client, server);
        ++m_linksEnded;
    }

    void pass(int client, int server)
    {
        std::vector<char> buffer(65536);
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        while (!ending()) {
            if (::poll(fds, 2, 100) < 0)
                return;
            if (fds[0].revents) {
                const ssize_t n = ::read(client, buffer.data(), buffer.size());
                if (n <= 0 || !freezeAt(std::string_view(buffer.data(), static_cast<std::size_t>(n))))
                    return;
                ::send(server, buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL);
            }
            if (fds[1].revents) {
                const ssize_t n = ::read(server, buffer.data(), buffer.size());
                if (n <= 0)
                    return;
                ::send(client, buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL);
            }
        }
    }

    std::string m_trigger;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false; // the proxy is ending: frozen relays let go
    bool m_triggered = false;
    bool m_frozen = false;
    std::atomic<int> m_linksEnded{0};
};

} // namespace kavindo::test
