#pragma once

#include <string>

namespace kavindo {

// Keeps a second copy of the program from running in the same user session: an
// exclusive lock on a file named after the product in $XDG_RUNTIME_DIR (else
// /tmp, with the user id in the name so that users do not lock each other out).
// The kernel drops the lock when the process ends, however it ends.
class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const std::string& name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True only when another process holds the lock. A lock file that cannot be
    // created at all does not stop the program: it then runs unguarded.
    bool heldByAnother() const { return m_heldByAnother; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_heldByAnother = false;
};

} // namespace kavindo
