#include "platform/posix/SystemJournal.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kavindo {

namespace {

void AddField(std::string& datagram, std::string_view name, std::string_view value)
{
    datagram += name;
    if (value.find('\n') == std::string_view::npos) {
        datagram += '=';
        datagram += value;
        datagram += '\n';
        return;
    }
    datagram += '\n';
    std::uint64_t size = value.size();
    for (int i = 0; i < 8; ++i, size >>= 8)
        datagram += static_cast<char>(size & 0xFF);
    datagram += value;
    datagram += '\n';
}

} // namespace

SystemJournal::SystemJournal(std::string identifier, std::string version)
    : m_identifier(std::move(identifier))
    , m_version(std::move(version))
{
}

std::string SystemJournal::MessageId(int code)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06x", static_cast<unsigned>(code) & 0xFFFFFFu);
    return std::string(kMessageIdBase) + digits;
}

int SystemJournal::Priority(int code)
{
    if (code == 100)
        return 3;
    if (code >= 12 && code <= 14)
        return 4;
    return 6;
}

std::string SystemJournal::socketPath() const
{
    const char* path = std::getenv("KAVINDO_JOURNAL_SOCKET");
    return path && *path ? std::string(path) : std::string(kSocket);
}

// A socket per record: records are few, and a journal that starts or stops
// while the program runs is found or left without any state to mend.
void SystemJournal::send(std::string_view message, int code) const
{
    const std::string path = socketPath();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    std::string datagram;
    AddField(datagram, "MESSAGE", message);
    AddField(datagram, "PRIORITY", std::to_string(Priority(code)));
    AddField(datagram, "SYSLOG_IDENTIFIER", m_identifier);
    AddField(datagram, "CODE", std::to_string(code));
    AddField(datagram, "MESSAGE_ID", MessageId(code));
    AddField(datagram, "KAVINDO_VERSION", m_version);

    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    (void)::sendto(fd, datagram.data(), datagram.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                   sizeof address);
    ::close(fd);
}

} // namespace kavindo
