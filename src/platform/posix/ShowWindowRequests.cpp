#include "platform/posix/ShowWindowRequests.h"

#include "platform/posix/SessionFilePath.h"
#include "platform/posix/SocketRequest.h"

#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>

namespace kavindo {

namespace {

constexpr int kBacklog = 4;
// A caller that neither sends its line nor ends is dropped after this long.
constexpr int kCallerWaitMs = 5000;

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

// Writes all of text to a socket that may be non-blocking; false when the
// other end went away or did not take it within the caller wait.
bool WriteAllTo(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::send(fd, text.data() + written, text.size() - written, MSG_NOSIGNAL);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        pollfd ready{fd, POLLOUT, 0};
        if (n < 0 && errno == EAGAIN && ::poll(&ready, 1, kCallerWaitMs) > 0)
            continue;
        return false;
    }
    return true;
}

int Connect(const std::string& name)
{
    sockaddr_un address;
    if (!Address(SessionFilePath(name, ".socket"), address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !SameUser(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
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
        const int caller = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (caller < 0)
            return;
        if (SameUser(caller))
            hear(caller);
        else
            ::close(caller);
    }
}

// Reads the caller's line as it arrives, without ever holding up the window's
// thread; the caller's end of writing (or the wait running out) completes it.
void ShowWindowRequests::hear(int caller)
{
    struct Call {
        int fd;
        std::string request;
        QSocketNotifier* notifier;
        QTimer* timer;
        bool done = false;
    };
    auto call = std::make_shared<Call>(Call{caller, {}, new QSocketNotifier(caller, QSocketNotifier::Read, this),
                                            new QTimer(this)});
    const auto finish = [this, call](bool complete) {
        if (std::exchange(call->done, true))
            return;
        call->notifier->setEnabled(false);
        call->notifier->deleteLater();
        call->timer->stop();
        call->timer->deleteLater();
        if (complete)
            answer(call->fd, call->request);
        ::close(call->fd);
    };
    connect(call->notifier, &QSocketNotifier::activated, this, [call, finish] {
        char buffer[kLongestSocketRequest];
        const ssize_t n = ::recv(call->fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n > 0)
            call->request.append(buffer, static_cast<std::size_t>(n));
        if (n <= 0 || SocketRequestComplete(call->request))
            finish(n >= 0);
    });
    call->timer->setSingleShot(true);
    connect(call->timer, &QTimer::timeout, this, [finish] { finish(false); });
    call->timer->start(kCallerWaitMs);
}

void ShowWindowRequests::answer(int caller, const std::string& request)
{
    switch (ReadSocketRequest(request)) {
    case SocketRequest::Status:
        if (m_statusAnswer)
            (void)WriteAllTo(caller, m_statusAnswer());
        return;
    case SocketRequest::Show:
        emit requested();
        return;
    case SocketRequest::Unknown:
        return;
    }
}

bool ShowWindowRequests::send(const std::string& name)
{
    const int fd = Connect(name);
    if (fd < 0)
        return false;
    const bool sent = WriteAllTo(fd, "show\n");
    ::close(fd);
    return sent;
}

ShowWindowRequests::StatusOutcome ShowWindowRequests::askStatus(const std::string& name, std::string& answer,
                                                               int waitMs)
{
    const int fd = Connect(name);
    if (fd < 0)
        return StatusOutcome::NoCopy;
    answer.clear();
    bool ended = WriteAllTo(fd, "status\n") && ::shutdown(fd, SHUT_WR) == 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            ended = false;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ended = false;
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ended && !answer.empty() ? StatusOutcome::Answered : StatusOutcome::NoAnswer;
}

} // namespace kavindo
