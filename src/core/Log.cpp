#include "core/Log.h"

#include "common/AtomicFile.h"
#include "core/DataDirectory.h"
#include "core/FileTimes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

namespace kavindo {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

std::string LocalTime(Clock::time_point when, const char* format)
{
    const std::time_t seconds = Clock::to_time_t(when);
    std::tm local {};
    ::localtime_r(&seconds, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// Another process may hold the log for a moment; wait a little, then append
// without the lock rather than lose the record or hang the caller.
bool LockForWriting(int fd)
{
    using namespace std::chrono_literals;
    const auto giveUp = std::chrono::steady_clock::now() + 1s;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Copies the log to its stamped name in one step, replacing an older copy of
// the same second, so that no half copy ever carries the final name.
bool CopyToStampedName(const fs::path& log, Clock::time_point now)
{
    const fs::path stamped = log.parent_path() / ("ZodoREZO" + LocalTime(now, "%Y%m%d%H%M%S") + ".log");
    fs::path partial = stamped;
    partial += ".part";
    std::error_code ec;
    if (!fs::copy_file(log, partial, fs::copy_options::overwrite_existing, ec)) {
        fs::remove(partial, ec);
        return false;
    }
    fs::rename(partial, stamped, ec);
    if (!ec)
        return true;
    std::error_code ignored;
    fs::remove(partial, ignored);
    return false;
}

void RotateIfTooBig(int fd, const fs::path& log, Clock::time_point now)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || static_cast<std::uintmax_t>(info.st_size) <= kLogRotateAbove)
        return;
    CleanOldLogs(log.parent_path(), kLogKeepDays, now);
    // A failed copy keeps the log as it is; the next record tries again.
    if (CopyToStampedName(log, now))
        (void)::ftruncate(fd, 0);
}

// Age in whole days, the difference rounded to the nearest half second and then
// truncated, so that 5 days and 23 hours is still 5 days.
long long WholeDaysBetween(Clock::time_point from, Clock::time_point to)
{
    const double seconds = std::chrono::duration<double>(to - from).count();
    const double rounded = std::round(seconds * 2.0) / 2.0;
    return static_cast<long long>(std::trunc(rounded / 86400.0));
}

// A record is one line: the line breaks of a message (a driver's, say) become
// " / ", so that every line of the log starts with its time and code. Empty
// lines and breaks at either end are dropped.
std::string OneLine(std::string_view text)
{
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        if (end > start) {
            if (!line.empty())
                line += " / ";
            line += text.substr(start, end - start);
        }
        start = end + 1;
    }
    return line;
}

std::mutex& ForwardingMutex()
{
    static std::mutex mutex;
    return mutex;
}

LogForwarding& Forwarding()
{
    static LogForwarding forwarding;
    return forwarding;
}

void Forward(std::string_view line, int code)
{
    const std::lock_guard lock(ForwardingMutex());
    if (Forwarding())
        Forwarding()(line, code);
}

} // namespace

void SetLogForwarding(LogForwarding forwarding)
{
    const std::lock_guard lock(ForwardingMutex());
    Forwarding() = std::move(forwarding);
}

int WriteLog(std::string_view text, int code)
{
    return WriteLog(text, code, Clock::now());
}

int WriteLog(std::string_view text, int code, Clock::time_point now)
{
    const std::string line = OneLine(text);
    Forward(line, code);
    const fs::path log = fs::path(DataDirectory()) / kLogDirectory / kLogFileName;
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return 1;
    if (LockForWriting(fd))
        RotateIfTooBig(fd, log, now);
    std::string record = LocalTime(now, "%Y-%m-%d %H:%M:%S");
    record += '|';
    record += std::to_string(code);
    record += '|';
    record += line;
    record += "\r\n";
    (void)WriteAll(fd, record);
    ::close(fd);
    return 1;
}

void CleanOldLogs(const fs::path& directory, int days, Clock::time_point now)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory, ec)) {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError) || entry.path().filename() == kLogFileName)
            continue;
        const auto created = FileCreationTime(entry.path());
        if (created && WholeDaysBetween(*created, now) > days)
            fs::remove(entry.path(), entryError);
    }
}

} // namespace kavindo
