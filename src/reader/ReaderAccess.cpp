#include "reader/ReaderAccess.h"

namespace kavindo {

ReaderAccess::ReaderAccess(std::chrono::milliseconds wait)
    : m_lock(Reader(), wait)
{
}

std::recursive_timed_mutex& ReaderAccess::Reader()
{
    static std::recursive_timed_mutex reader;
    return reader;
}

} // namespace kavindo
