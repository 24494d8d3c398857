#pragma once

// A stand-in for the system journal's socket: a datagram socket at a path of
// the test's, which the program is pointed at with $KAVINDO_JOURNAL_SOCKET.
// It only receives and decodes the native protocol (NAME=value lines, or NAME,
// a line break, a 64-bit little-endian length and the value).

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace kavindo::test {

using JournalFields = std::map<std::string, std::string>;

inline JournalFields DecodeJournalDatagram(const std::string& datagram)
{
    JournalFields fields;
    std::size_t at = 0;
    while (at < datagram.size()) {
        const std::size_t lineEnd = datagram.find('\n', at);
        if (lineEnd == std::string::npos)
            throw std::runtime_error("a field without its line break");
        const std::string line = datagram.substr(at, lineEnd - at);
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            fields[line.substr(0, equals)] = line.substr(equals + 1);
            at = lineEnd + 1;
            continue;
        }
        std::uint64_t size = 0;
        for (int i = 7; i >= 0; --i)
            size = size << 8 | static_cast<unsigned char>(datagram.at(lineEnd + 1 + i));
        fields[line] = datagram.substr(lineEnd + 9, size);
        at = lineEnd + 9 + size + 1;
    }
    return fields;
}

class JournalListener {
public:
    explicit JournalListener(std::filesystem::path path)
        : m_path(std::move(path))
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_path.c_str(), sizeof address.sun_path - 1);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot listen at " + m_path.string());
    }
    ~JournalListener()
    {
        ::close(m_fd);
        std::filesystem::remove(m_path);
    }
    JournalListener(const JournalListener&) = delete;
    JournalListener& operator=(const JournalListener&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Every record received so far, waiting up to `wait` for the first new one.
    const std::vector<JournalFields>& receive(std::chrono::milliseconds wait = std::chrono::milliseconds(0))
    {
        pollfd ready{m_fd, POLLIN, 0};
        int timeout = static_cast<int>(wait.count());
        while (::poll(&ready, 1, timeout) > 0) {
            std::string datagram(1 << 16, '\0');
            const ssize_t n = ::recv(m_fd, datagram.data(), datagram.size(), 0);
            if (n < 0)
                break;
            datagram.resize(static_cast<std::size_t>(n));
            m_records.push_back(DecodeJournalDatagram(datagram));
            timeout = 0;
        }
        return m_records;
    }

private:
    std::filesystem::path m_path;
    int m_fd = -1;
    std::vector<JournalFields> m_records;
};

} // namespace kavindo::test
