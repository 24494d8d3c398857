#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace kavindo::test {

// What the tests' TCP proxies on loopback in front of a database server have in
// common: a port of their own, and for each client a connection to the server
// and a thread that passes bytes between the two (relay). A proxy calls start()
// at the end of its constructor and stop() first in its destructor, so that no
// relay runs on a proxy half built or half gone.
class LoopbackProxy {
public:
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    std::uint16_t port() const { return m_port; }

protected:
    explicit LoopbackProxy(std::uint16_t serverPort)
        : m_serverPort(serverPort)
    {
    }
    virtual ~LoopbackProxy() = default;

    void start()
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

    // Takes no more clients and waits for every relay, which sees ending() and returns.
    void stop()
    {
        m_ending = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_acceptor.join();
        for (std::thread& link : m_links)
            link.join();
    }

    bool ending() const { return m_ending; }

    // Passes bytes between the two until it returns; both sockets are closed then.
    virtual void relay(int client, int server) = 0;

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
            if (m_ending) {
                ::close(client);
                return;
            }
            m_links.emplace_back([this, client] { connectAndRelay(client); });
        }
    }

    void connectAndRelay(int client)
    {
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Loopback(m_serverPort);
        if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            relay(client, server);
        ::close(server);
        ::close(client);
    }

    std::uint16_t m_serverPort;
    std::uint16_t m_port = 0;
    int m_listener = -1;
    std::atomic<bool> m_ending{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_links;
};

} // namespace kavindo::test
