#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kavindo::test {

// A TCP proxy on loopback in front of a database server that passes the
// start-up and the authentication through, and at the first bytes from a
// client that hold `trigger` (the statement the test waits for) stops passing
// anything either way, the sockets left open: a server frozen after the
// connection. thaw() passes the held bytes on and forwards plainly again.
class FreezingProxy {
public:
    FreezingProxy(std::uint16_t serverPort, std::string trigger)
        : m_serverPort(serverPort)
        , m_trigger(std::move(trigger))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(0);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~FreezingProxy()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_changed.notify_all();
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_acceptor.join();
        for (std::thread& link : m_links)
            link.join();
    }
    FreezingProxy(const FreezingProxy&) = delete;
    FreezingProxy& operator=(const FreezingProxy&) = delete;

    std::uint16_t port() const { return m_port; }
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
    static sockaddr_in Loopback(std::uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    void acceptLoop()
    {
        for (;;) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            m_links.emplace_back([this, client] {
                relay(client);
                ++m_linksEnded;
            });
        }
    }

    // Once frozen, waits for thaw(); false when the proxy is ending instead.
    bool freezeAt(std::string_view chunk)
    {
        std::unique_lock lock(m_mutex);
        if (!m_triggered && chunk.find(m_trigger) != std::string_view::npos) {
            m_triggered = true;
            m_frozen = true;
        }
        m_changed.wait(lock, [this] { return !m_frozen || m_ending; });
        return !m_ending;
    }

    void relay(int client)
    {
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(m_serverPort);
        if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            pass(client, server);
        ::close(server);
        ::close(client);
    }

    void pass(int client, int server)
    {
        std::vector<char> buffer(65536);
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        for (;;) {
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
            const std::lock_guard lock(m_mutex);
            if (m_ending)
                return;
        }
    }

    std::uint16_t m_serverPort;
    std::string m_trigger;
    std::uint16_t m_port = 0;
    int m_listener = -1;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ending = false;
    bool m_triggered = false;
    bool m_frozen = false;
    std::atomic<int> m_linksEnded{0};
    std::thread m_acceptor;
    std::vector<std::thread> m_links;
};

} // namespace kavindo::test
