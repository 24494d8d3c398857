#include "core/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace kavindo {

namespace {

std::chrono::system_clock::time_point FromStatx(const struct statx_timestamp& t)
{
    return std::chrono::system_clock::time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
}

} // namespace

std::optional<std::chrono::system_clock::time_point> FileCreationTime(const std::filesystem::path& path)
{
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &info) != 0)
        return std::nullopt;
    if (info.stx_mask & STATX_BTIME)
        return FromStatx(info.stx_btime);
    return FromStatx(info.stx_ctime);
}

} // namespace kavindo
