#include "platform/posix/ShowWindowRequests.h"

#include "platform/posix/SessionFilePath.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kavindo {

namespace {

constexpr int kBacklog = 4;

bool Address(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The other end belongs to this user (root included only when we are root).
bool SameUser(int fd)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// A socket left behind by a copy that died is ours to remove; anything else
// under that name (another user's file in /tmp) is left alone.
bool RemoveStaleSocket(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return ::unlink(path.c_str()) == 0;
}

} // namespace

ShowWindowRequests::ShowWindowRequests(const std::string& name, QObject* parent)
    : QObject(parent)
    , m_path(SessionFilePath(name, ".socket"))
{
    if (!listen())
        return;
    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShowWindowRequests::acceptAll);
}

ShowWindowRequests::~ShowWindowRequests()
{
    if (m_socket < 0)
        return;
    ::close(m_socket);
    ::unlink(m_path.c_str());
}

// Called while the single-instance lock is held: no running copy uses the socket.
bool ShowWindowRequests::listen()
{
    sockaddr_un address;
    if (!Address(m_path, address) || !RemoveStaleSocket(m_path))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Owner-only before anyone can connect: the mode is set on the bound name
    // while the socket does not listen yet.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    if (::chmod(m_path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, kBacklog) != 0) {
        ::close(fd);
        ::unlink(m_path.c_str());
        return false;
    }
    m_socket = fd;
    return true;
}

void ShowWindowRequests::acceptAll()
{
    for (;;) {
        const int caller = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (caller < 0)
            return;
        const bool heard = SameUser(caller);
        ::close(caller);
        if (heard)
            emit requested();
    }
}

bool ShowWindowRequests::send(const std::string& name)
{
    sockaddr_un address;
    if (!Address(SessionFilePath(name, ".socket"), address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && SameUser(fd);
    ::close(fd);
    return sent;
}

} // namespace kavindo
