#pragma once

#include "support/LoopbackProxy.h"

#include <poll.h>

#include <atomic>
#include <string_view>
#include <vector>

namespace kavindo::test {

// A TCP proxy on loopback in front of a database server. Once armed, it
// forwards the next commit to the server, waits for the server's answer and
// closes the client's connection instead of passing the answer on: the row is
// committed, and the client never learns it. Then it forwards plainly again.
class CommitDroppingProxy : public LoopbackProxy {
public:
    explicit CommitDroppingProxy(std::uint16_t serverPort)
        : LoopbackProxy(serverPort)
    {
        start();
    }
    ~CommitDroppingProxy() override { stop(); }

    void armForNextCommit() { m_armed = true; }
    int commitsDropped() const { return m_dropped; }

private:
    void relay(int client, int server) override
    {
        bool commitSent = false;
        std::vector<char> buffer(65536);
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        while (!ending()) {
            if (::poll(fds, 2, 100) <= 0)
                continue;
            if (fds[0].revents) {
                const ssize_t n = ::read(client, buffer.data(), buffer.size());
                if (n <= 0)
                    return;
                const std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
                if (m_armed && (chunk.find("COMMIT") != std::string_view::npos ||
                                chunk.find("commit") != std::string_view::npos))
                    commitSent = true;
                ::send(server, buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL);
            }
            if (fds[1].revents) {
                const ssize_t n = ::read(server, buffer.data(), buffer.size());
                if (n <= 0)
                    return;
                if (commitSent) {
                    m_armed = false;
                    ++m_dropped;
                    return;
                }
                ::send(client, buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL);
            }
        }
    }

    std::atomic<bool> m_armed{false};
    std::atomic<int> m_dropped{0};
};

} // namespace kavindo::test
