#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string_view>
#include <thread>
#include <vector>

namespace kavindo::test {

// A TCP proxy on loopback in front of a database server. Once armed, it
// forwards the next commit to the server, waits for the server's answer and
// closes the client's connection instead of passing the answer on: the row is
// committed, and the client never learns it. Then it forwards plainly again.
class CommitDroppingProxy {
public:
    explicit CommitDroppingProxy(std::uint16_t serverPort)
        : m_serverPort(serverPort)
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
    ~CommitDroppingProxy()
    {
        m_ending = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_acceptor.join();
        for (std::thread& link : m_links)
            link.join();
    }
    CommitDroppingProxy(const CommitDroppingProxy&) = delete;
    CommitDroppingProxy& operator=(const CommitDroppingProxy&) = delete;

    std::uint16_t port() const { return m_port; }
    void armForNextCommit() { m_armed = true; }
    int commitsDropped() const { return m_dropped; }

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
            m_links.emplace_back([this, client] { relay(client); });
        }
    }

    void relay(int client)
    {
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(m_serverPort);
        if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(server);
            ::close(client);
            return;
        }
        bool commitSent = false;
        std::vector<char> buffer(65536);
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        while (!m_ending) {
            if (::poll(fds, 2, 100) <= 0)
                continue;
            if (fds[0].revents) {
                const ssize_t n = ::read(client, buffer.data(), buffer.size());
                if (n <= 0)
                    break;
                const std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
                if (m_armed && (chunk.find("COMMIT") != std::string_view::npos ||
                                chunk.find("commit") != std::string_view::npos))
                    commitSent = true;
                ::send(server, buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL);
            }
            if (fds[1].revents) {
                const ssize_t n = ::read(server, buffer.data(), buffer.size());
                if (n <= 0)
                    break;
                if (commitSent) {
                    m_armed = false;
                    ++m_dropped;
                    break;
                }
                ::send(client, buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL);
            }
        }
        ::close(server);
        ::close(client);
    }

    std::uint16_t m_serverPort;
    std::uint16_t m_port = 0;
    int m_listener = -1;
    std::atomic<bool> m_ending{false};
    std::atomic<bool> m_armed{false};
    std::atomic<int> m_dropped{0};
    std::thread m_acceptor;
    std::vector<std::thread> m_links;
};

} // namespace kavindo::test
