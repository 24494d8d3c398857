#include "platform/posix/SingleInstanceLock.h"

#include "platform/posix/SessionFilePath.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace kavindo {

SingleInstanceLock::SingleInstanceLock(const std::string& name)
    : m_path(SessionFilePath(name, ".lock"))
{
    // O_NOFOLLOW: in /tmp another user could have planted a link in our name.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_heldByAnother = errno == EWOULDBLOCK;
        ::close(fd);
        return;
    }
    m_fd = fd;
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace kavindo
