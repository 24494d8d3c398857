// The reader library's C interface over PC/SC: any reader pcscd knows (the
// CCID readers of every maker), the card's serial from its UID and the
// holder's record as the site's card profile lays it out. Purses are the card
// maker's own and cannot be reached this way: those calls fail and nothing is
// written.
#include "trelmo.h"

#include "ReaderSession.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The reader thread and the deduction call the library from two threads.
std::mutex g_mutex;

trelmo::ReaderSession& Session()
{
    static trelmo::ReaderSession session;
    return session;
}

constexpr std::int32_t kNotOffered = 1;

} // namespace

extern "C" {

TRELMO_EXTERN std::int32_t SetFirstRwd(std::int32_t firstRwd)
{
    std::lock_guard lock(g_mutex);
    Session().setFirstReader(firstRwd);
    return 0;
}

// The card types and the work mode concern the maker's own readers and cards.
TRELMO_EXTERN std::int32_t SetCompCardType(std::int32_t /*compType*/)
{
    return 0;
}

TRELMO_EXTERN std::int32_t SetSysWorkMode(std::int32_t /*mode*/, RWD_SYSWORKMODE* workMode)
{
    return workMode ? 0 : 1;
}

TRELMO_EXTERN std::int32_t RWD_Open(void)
{
    std::lock_guard lock(g_mutex);
    return Session().open();
}

TRELMO_EXTERN std::int32_t FindCard(std::uint32_t* serial)
{
    std::lock_guard lock(g_mutex);
    std::uint32_t found = 0;
    const std::int32_t result = Session().findCard(found);
    if (result > 0 && serial)
        *serial = found;
    return result;
}

TRELMO_EXTERN std::int32_t ReadAllCustomerInfo(RWD_CUSTINFO* info)
{
    if (!info)
        return 2;
    std::lock_guard lock(g_mutex);
    return Session().readHolder(*info);
}

TRELMO_EXTERN std::int32_t ReadEPinfo(std::int32_t /*purse*/, std::int32_t* /*balance*/, std::int32_t* /*count*/,
                                      std::int32_t* /*reserved*/, std::int32_t /*mode*/)
{
    return kNotOffered;
}

TRELMO_EXTERN std::int32_t GetSamTermId(std::uint8_t* /*samNumber*/)
{
    return kNotOffered;
}

TRELMO_EXTERN std::int32_t WriteAccountInfo(std::int32_t /*amount*/, const char* /*cardText*/, const char* /*time*/,
                                            std::int32_t* /*tac*/, std::int32_t* /*samTradeNo*/, std::int32_t /*mode*/)
{
    return kNotOffered;
}

TRELMO_EXTERN std::int32_t WriteSubsidyInfo(std::int32_t /*amount*/, const char* /*cardText*/, const char* /*time*/,
                                            std::int32_t* /*tac*/, std::int32_t* /*samTradeNo*/, std::int32_t /*mode*/)
{
    return kNotOffered;
}

TRELMO_EXTERN std::int32_t RWD_Beep(std::int32_t /*duration*/)
{
    std::lock_guard lock(g_mutex);
    return Session().beep();
}

TRELMO_EXTERN std::int32_t RWD_Close(void)
{
    std::lock_guard lock(g_mutex);
    Session().close();
    return 0;
}

// Not of the maker's interface: what `scan --check` shows of this library, the
// readers pcscd lists, the one in use and the card profile (never its keys).
TRELMO_EXTERN std::int32_t RWD_Report(char* text, std::int32_t capacity)
{
    if (!text || capacity <= 0)
        return 1;
    std::lock_guard lock(g_mutex);
    const std::string report = Session().describe();
    const std::size_t length = std::min(report.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(text, report.data(), length);
    text[length] = '\0';
    return 0;
}

} // extern "C"
